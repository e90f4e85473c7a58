// The blocks the administration tabs share: the tab title, the empty line,
// the pill badge, the square icon button and the phone card.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/admin/admin.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui::admin {

void title(std::string_view text, std::optional<std::size_t> count) {
    const theme::Palette& p = theme::active();
    kit::begin_row(kit::id_of("admin-title"), kit::RowLayout::LeftToRight, {8, 30});
    kit::label(text, p.text, 22, 700);
    if (count) kit::label(fmt::format("({})", *count), p.text_faint, 13);
    kit::end_row();
    kit::space(16);
}

void empty(std::string_view text) { kit::label(text, theme::active().text_faint, 14); }

// The text is measured at size 11 and weight 700, the same as badge paints it, so the two must
// change together. The extra 16 leaves 8 points on either side of the centred text: a text 30 wide
// gives a pill of 46.
float badge_width(std::string_view text) {
    return theme::layout_cached(theme::job(text, theme::active().text, 11, 700))->width + 16;
}

// Paints at a given spot and allocates nothing, so the caller must already own the room, as a
// table cell or a row item sized with badge_width. The radius of 11 is half the height of 22,
// which makes the ends round.
void badge(ImDrawList* dl, std::string_view text, kit::Rgba fill, kit::Rgba ink, float left, float cy) {
    const ImRect r({left, cy - 11}, {left + badge_width(text), cy + 11});
    kit::fill_rect(dl, r, 11, fill);
    theme::paint_text(dl, theme::CENTER_CENTER, text, ink, r.GetCenter(), 11, 700);
    kit::log_widget({0, kit::Role::Label, std::string(text), r, true, false, ""});
}

// A disabled button keeps its 34 by 32 place and is still sensed for hovering, so neighbours do
// not shift and the tip stays attached to it.
kit::Response small_icon(kit::Id id, icons::Icon icon, bool danger, std::string_view tip, bool enabled) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({34, 32});
    const kit::Response resp =
        kit::interact(id, r, enabled ? kit::Sense::Click : kit::Sense::Hover, {kit::Role::Button, tip}, enabled);
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const bool lit = enabled && resp.hovered;
        kit::Rgba fill = lit ? p.control_hover_bg : p.control_bg, line = p.border;
        kit::Rgba ink = lit ? p.text : p.text_muted;
        if (danger) {
            fill = lit ? kit::scaled(p.danger_soft, 1.6f) : p.danger_soft;
            line = kit::scaled(p.danger, 0.4f);
            ink = p.danger;
        }
        // Dimmed after the danger colours are chosen, so that a disabled delete icon fades as
        // well.
        if (!enabled) ink = kit::scaled(ink, 0.45f);
        kit::fill_rect(dl, r, 8, fill);
        kit::stroke_inside(dl, r, 8, 1, line);
        kit::paint_icon(dl, kit::square_at(r.GetCenter(), 16), icon, ink);
    }
    if (enabled) kit::hand_cursor_if_hovered(resp);
    kit::hover_text(resp, tip);
    return resp;
}

void card(kit::Id id, const std::function<void()>& body) {
    const theme::Palette& p = theme::active();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    // A card out of view takes the height it had and draws nothing.
    const kit::Id height_key = kit::id_of(id, "height");
    // Without a remembered height, as on the first frame, the body runs even out of view so that
    // its height becomes known. Once skipped, the body does not run at all, so it must not do work
    // the page relies on.
    if (auto h = kit::recall_float(height_key); h && !ImGui::IsRectVisible(at, {at.x + width, at.y + *h})) {
        kit::allocate({width, *h});
        return;
    }
    // The body goes on the upper channel; the surface, whose height it
    // decides, is painted beneath it afterwards.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    kit::space(14);
    // The padding is 14 on each side: a card 300 wide gives its body 272. The floor keeps a very
    // narrow card from asking for a negative width.
    kit::begin_column(at.x + 14, std::max(0.f, width - 28));
    ImGui::PushID(static_cast<int>(id));
    body();
    ImGui::PopID();
    const ImRect inside = kit::end_column();
    // The column began 14 points in, so x returns to the card's edge before the full-width bottom
    // padding is allocated.
    ImGui::SetCursorScreenPos({at.x, ImGui::GetCursorScreenPos().y});
    kit::allocate({width, 14});
    const ImRect r(at, {at.x + width, std::max(inside.Max.y, at.y) + 14});
    // Channel 0 comes first in the merged draw list, which puts the surface under a body that was
    // drawn earlier.
    dl->ChannelsSetCurrent(0);
    kit::fill_rect(dl, r, 12, p.surface);
    kit::stroke_inside(dl, r, 12, 1, p.border);
    dl->ChannelsMerge();
    kit::remember_float(height_key, r.GetHeight());
}

void card_head(kit::Id id, std::string_view name, std::int64_t shown_id) {
    const theme::Palette& p = theme::active();
    const std::string tag = fmt::format("#{}", shown_id);
    const float tag_w = theme::layout_cached(theme::job(tag, p.text_faint, 12.5f, 400))->width;
    // The name gets what the tag and the 8 points of spacing leave: 300 available and a tag of 30
    // give 262. The floor of 40 keeps a piece of the name when there is hardly any room.
    const float room = std::max(40.f, kit::available().x - 8 - tag_w);
    kit::begin_row(id, kit::RowLayout::LeftToRight, {8, 22});
    kit::label(kit::fit(name, 15, 600, room), p.text, 15, 600);
    kit::label(tag, p.text_faint, 12.5f);
    kit::end_row();
}

}  // namespace tarnwick::ui::admin
