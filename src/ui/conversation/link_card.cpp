/*
 * Finds the link of a message that deserves a preview and draws a clickable card for it. link_card
 * gets the link from preview_link, asks the app for its preview, measures the texts, and then
 * registers the card for clicks before painting it. Measuring comes before the visibility test, so
 * the returned end is the same for a card scrolled out of view and the rows below do not jump.
 */
#include "ui/conversation/link_card.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "notify/links.hpp"
#include "rich/grammar.hpp"
#include "theme/palette.hpp"
#include "theme/painters.hpp"
#include "theme/text_paint.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/pictures.hpp"
#include "ui/conversation/row_parts.hpp"
#include "kit/interact.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::chat {
namespace {

constexpr float k_max_width = 380;
constexpr float k_radius = 12;

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::optional<std::string> preview_link(const std::string& text, const Thread& thread, std::string_view base_url) {
    for (const auto& seg : rich::segments(text, thread.names, thread.me)) {
        if (seg.kind != rich::Seg::Link) continue;
        const std::string& link = seg.text;
        // The first link decides alone: if it has another scheme the search ends here, even when a
        // web link follows.
        if (!starts_with(link, "http://") && !starts_with(link, "https://")) return std::nullopt;
        std::string_view base = base_url;
        while (!base.empty() && base.back() == '/') base.remove_suffix(1);
        if (starts_with(link, base)) return std::nullopt;
        return link;
    }
    return std::nullopt;
}

// Rounded to whole points: a card 380 wide gets a picture 199 high.
float card_picture_height(float w) { return std::round(w / 1.91f); }

float link_card(app::App& app, kit::Id list, const app::Msg& msg, const Thread& thread, float left, float width,
                float top) {
    const auto link = preview_link(msg.text, thread, app.config.base_url);
    if (!link) return top;
    const auto preview = app.link_preview(*link);
    if (!preview) return top;
    const theme::Palette& p = theme::active();
    const float w = std::max(0.f, std::min(width, k_max_width));

    std::optional<kit::Picture> picture;
    if (preview->image && !preview->image->empty()) {
        kit::PictureSource& pictures = avatar_pictures(app);
        pictures.request(*preview->image);
        // Until find returns the picture, pic_h stays 0 and the card is laid out without one; it
        // grows once the picture is there.
        picture = pictures.find(*preview->image);
    }
    const float pic_h = picture ? card_picture_height(w) : 0.f;

    // The text starts 16 points in from the left, which leaves 11 at the right: a card of 380
    // wraps at 353. The minimum of 1 keeps the wrap width positive on a tiny card.
    const float wrap = std::max(1.f, w - 27);
    std::shared_ptr<const theme::Galley> site, desc;
    if (preview->site && !preview->site->empty())
        site = text_galley(theme::upper(*preview->site), p.accent_text, 11.2f, 700, wrap);
    auto title = text_galley(preview->title, p.text, 14.4f, 700, wrap);
    if (preview->description && !preview->description->empty())
        desc = text_galley(*preview->description, p.text_muted, 12.8f, 400, wrap, 2);
    // The 3 points per optional text are the gaps the paint loop adds below; change both together.
    const float text_h = title->height + (site ? site->height + 3 : 0.f) + (desc ? desc->height + 3 : 0.f);

    const float y = top + 6;
    // 10 points above and below the text and 1 more: 60 points of text without a picture make a
    // card 81 high.
    const float h = pic_h + 10 + text_h + 10 + 1;
    const float x = msg.mine ? left + width - w : left;
    ImRect r({x, y}, {x + w, y + h});
    const kit::Response resp = kit::interact(kit::id_of(list, "link-card", message_key(msg.id)), r,
                                             kit::Sense::Click, {kit::Role::Link, preview->title, *link});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImRect c = r;
        // Only the painted copy is lifted. The clickable r stays put, so a pointer on the lower
        // edge does not lose the hover.
        if (resp.hovered) c.Translate({0, -1});
        ImDrawList* dl = ImGui::GetWindowDrawList();
        kit::fill_rect(dl, c, k_radius, resp.hovered ? p.control_hover_bg : p.control_bg);
        if (picture) {
            ImRect pic(c.Min, {c.Max.x, c.Min.y + pic_h});
            dl->AddRectFilled(pic.Min, pic.Max, kit::to_draw(p.inset_bg), k_radius, ImDrawFlags_RoundCornersTop);
            cover_image(dl, pic, picture->texture, picture->size, k_radius, ImDrawFlags_RoundCornersTop);
        }
        // The bar follows the card's rounded left edge.
        const float bar_top = c.Min.y + pic_h;
        // The shape painted is as wide as the card, and the clip leaves only its first 3 points.
        // Under a picture its top corner is square, as the picture has the rounded one.
        dl->PushClipRect({c.Min.x, bar_top}, {c.Min.x + 3, c.Max.y}, true);
        const theme::CornerRadius radius = picture ? theme::CornerRadius{0, 0, 12, 0}
                                                   : theme::CornerRadius{12, 0, 12, 0};
        theme::gradient_rect(dl, {c.Min.x, bar_top, c.Max.x, c.Max.y}, radius, p.accent_line, p.accent_line);
        dl->PopClipRect();
        float ty = bar_top + 10;
        const float tx = c.Min.x + 16;
        for (const auto* g : {site.get(), title.get(), desc.get()}) {
            if (!g) continue;
            theme::paint_galley(dl, *g, {tx, ty});
            ty += g->height + 3;
        }
        kit::stroke_inside(dl, c, k_radius, 1, resp.hovered ? p.border_strong : p.border);
    }
    kit::hand_cursor_if_hovered(resp);
    if (resp.clicked) notify::open_in_browser(*link);
    return y + h;
}

}  // namespace tarnwick::ui::chat
