/*
 * Allocates one menu entry's rectangle, takes hover and click from it, then paints, skipping the
 * painting when the rectangle is clipped away. A click marks the innermost open popup to close,
 * which its end_popup() then reports. The row therefore belongs between begin_popup() and
 * end_popup().
 */
#include "kit/menu_row.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {

bool menu_row(std::optional<icons::Icon> icon, std::string_view text, bool danger) {
    const theme::Palette& p = theme::active();
    // With an icon the text starts after an 11 inset, the 16 wide icon and a 10 gap, 37 in all.
    const float offset = icon ? 37.f : 11.f;
    const float tw = theme::layout_cached(theme::job(text, p.text, 14, 500))->width;
    // As wide as the menu's column: the menu's width is its own, not a floor's.
    const ImRect r = allocate({std::max(offset + tw + 16, available().x), 36});
    const Response resp = interact(auto_id(text), r, Sense::Click, {Role::MenuItem, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (resp.hovered) fill_rect(dl, r, 8, danger ? p.danger_soft : p.control_hover_bg);
        const float cy = r.GetCenter().y;
        if (icon) paint_icon(dl, square_at({r.Min.x + 11 + 8, cy}, 16), *icon, danger ? p.danger : p.text_faint);
        theme::paint_text(dl, theme::LEFT_CENTER, text, danger ? p.danger : p.text, {r.Min.x + offset, cy}, 14, 500);
    }
    hand_cursor_if_hovered(resp);
    if (resp.clicked) close_popup();
    return resp.clicked;
}

}  // namespace tarnwick::ui::kit
