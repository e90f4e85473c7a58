/*
 * Draws the heading row of a details panel and reports through its return value whether the close
 * button was clicked; hiding the panel is left to the caller. It keeps no state between frames.
 */
#include <imgui.h>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/details/details.hpp"
#include "kit/badges.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "icons/button.hpp"

namespace tarnwick::ui {

// The outer row runs from the left with icon, title and count. The nested one runs from the right,
// so the close button sits outermost and `side` to its left. `count` is read only when
// `show_count` is true.
bool panel_heading_with(icons::Icon icon, std::string_view title, bool show_count, long count,
                        std::optional<std::string> side) {
    const theme::Palette& p = theme::active();
    // Phones close the sections with the page's back button.
    const bool phone = ImGui::GetMainViewport()->Size.x < 600;
    bool closed = false;
    // The title goes into the row and button ids, so two headings shown together need different
    // titles.
    kit::begin_row(kit::id_of(kit::id_of("panel-heading"), title), kit::RowLayout::LeftToRight, {8, 28});
    const ImRect ir = kit::row_item({15, 15});
    kit::paint_icon(ImGui::GetWindowDrawList(), ir, icon, p.accent_text);
    auto galley = theme::layout_cached(kit::caps(title, p.text_faint, 11.5f));
    const ImRect tr = kit::row_item({galley->width, galley->height});
    kit::interact(kit::auto_id(title), tr, kit::Sense::Hover, {kit::Role::Label, title});
    theme::paint_galley(ImGui::GetWindowDrawList(), *galley, tr.Min);
    if (show_count) kit::pill_count(count, p.control_hover_bg, p.text_muted);
    kit::begin_row(kit::id_of(kit::id_of("panel-heading-end"), title), kit::RowLayout::RightToLeft, {8, 28});
    if (!phone) {
        const icons::ButtonLook look{kit::to_draw(p.control_hover_bg), kit::to_draw(p.border)};
        const ImRect slot = kit::row_item({28, 28});
        // The button is drawn at the ImGui cursor, so the cursor moves to the slot the row
        // reserved and then back; otherwise the row would lay out its next item from wherever the
        // button left it.
        const ImVec2 after = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(slot.Min);
        const std::string id = "panel-close-" + std::string(title);
        const auto b = icons::button(id, icons::Icon::X, kit::to_draw(p.text_faint), 28, look);
        kit::return_cursor(after);
        kit::Response resp;
        resp.id = kit::id_of(id);
        resp.rect = ImRect(b.min, b.max);
        resp.hovered = b.hovered;
        resp.clicked = b.clicked;
        kit::log_widget({resp.id, kit::Role::Button, "Close " + std::string(title), resp.rect, true, false, ""});
        kit::hover_text(resp, "Close");
        closed = b.clicked;
    }
    if (side) kit::label(*side, p.text_faint, 12.5f, 600);
    kit::end_row();
    kit::end_row();
    kit::space(10);
    return closed;
}

}  // namespace tarnwick::ui
