/*
 * Finds the name being typed after an "@", shows the candidates for it and writes the chosen one
 * into the text. The position mention_query returns is the one apply_mention expects, together
 * with the same cursor. Both decode the text first, so positions count code points and not bytes.
 */
#include "ui/conversation/mention_box.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "app/app.hpp"
#include "base/utf8.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/conversation/pictures.hpp"
#include "kit/avatars.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::chat {
namespace {

constexpr std::size_t k_longest_query = 30;
constexpr float k_row_h = 38;

}  // namespace

// For "hi @an" with the cursor at 6 the result is position 3 and "an". A bare "@" gives an empty
// query, not nothing, and a cursor past the end counts as the end.
std::optional<MentionQuery> mention_query(std::string_view text, std::size_t cursor) {
    const std::u32string chars = utf8::decode(text);
    const std::size_t c = std::min(cursor, chars.size());
    const std::size_t at = std::u32string_view(chars).substr(0, c).rfind(U'@');
    if (at == std::u32string::npos) return std::nullopt;
    const std::u32string_view query = std::u32string_view(chars).substr(at + 1, c - at - 1);
    if (query.size() > k_longest_query) return std::nullopt;
    // This also ends the completion after a pick, since apply_mention leaves the caret behind a
    // space.
    if (std::any_of(query.begin(), query.end(), [](char32_t ch) { return u_isUWhiteSpace(static_cast<UChar32>(ch)); }))
        return std::nullopt;
    return MentionQuery{at, utf8::encode(query)};
}

// With "hi @an!", position 3, cursor 6 and the name "Anna" the text becomes "hi @Anna !" and the
// caret stands at 9.
MentionPick apply_mention(std::string_view text, std::size_t at, std::size_t cursor, std::string_view name) {
    const std::u32string chars = utf8::decode(text);
    const std::size_t a = std::min(at, chars.size());
    // Both positions are held within the text, as substr throws beyond its end, and the cursor
    // never falls before the "@", which would repeat text.
    const std::size_t c = std::clamp(cursor, a, chars.size());
    std::u32string out = chars.substr(0, a);
    out += U'@';
    out += utf8::decode(name);
    out += U' ';
    const std::size_t caret = out.size();
    out += chars.substr(c);
    return {utf8::encode(out), caret};
}

std::optional<std::string> mention_box(app::App& app, const ImRect& field,
                                       const std::vector<app::MentionHit>& candidates, bool enter) {
    const theme::Palette& p = theme::active();
    const float n = static_cast<float>(candidates.size());
    // The box grows upwards as its lower edge is fixed: three rows make 3 * 38 + 8 = 122 points, 4
    // of them above the rows and 4 below.
    const float h = k_row_h * n + 8;
    const kit::Id area = kit::id_of("mention-box");
    const ImVec2 pos{field.Min.x, field.Min.y - 6 - h};
    const float w = std::min(field.GetWidth(), 280.f);
    kit::begin_area_sized(area, pos, {w, h});
    const ImRect box = kit::allocate({w, h});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    {
        // The shadow falls outside the area's own rectangle.
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        kit::Clip all(dl, {vp->Pos, {vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y}}, false);
        ImRect under = box;
        under.Translate({0, 8});
        kit::shadow(dl, under, 12, kit::scaled(p.shadow, 0.7f), 26);
    }
    kit::fill_rect(dl, box, 12, p.popup_bg);
    kit::stroke_inside(dl, box, 12, 1, p.border_strong);
    std::optional<std::string> picked;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const app::MentionHit& c = candidates[i];
        const float top = box.Min.y + 4 + k_row_h * static_cast<float>(i);
        const ImRect row(box.Min.x + 4, top, box.Max.x - 4, top + k_row_h);
        // The index makes the id, so two candidates with the same name still have separate rows.
        const kit::Response resp = kit::interact(kit::id_of(area, "mention", static_cast<std::int64_t>(i)), row,
                                                 kit::Sense::Click, {kit::Role::MenuItem, c.name});
        // The first row is tinted without a hover too, because it is the one Enter takes.
        if (i == 0 || resp.hovered) kit::fill_rect(dl, row, 8, p.accent_soft);
        const float cy = row.GetCenter().y;
        kit::paint_avatar(avatar_pictures(app), dl, kit::square_at({row.Min.x + 8 + 14, cy}, 28), c.user_id, c.name,
                          c.photo ? std::optional<std::string_view>(*c.photo) : std::nullopt);
        const bool admin = c.role == "admin" || c.role == "superadmin";
        auto g = theme::layout_cached(
            theme::job(kit::fit(c.name, 14, 400, std::max(0.f, w - 60)), admin ? p.accent_text : p.text, 14, 400));
        theme::paint_galley(dl, *g, {row.Min.x + 44, cy - g->height * 0.5f});
        kit::hand_cursor_if_hovered(resp);
        if (resp.clicked) picked = c.name;
    }
    kit::end_area();
    // A click wins over Enter, and Enter on an empty list picks nothing.
    if (!picked && enter && !candidates.empty()) picked = candidates.front().name;
    return picked;
}

}  // namespace tarnwick::ui::chat
