/*
 * Lays out a dialog's title as a row over the full available width and puts the icon button at its
 * right end by moving the cursor there and back. The title is sensed on its own as a label, and
 * the button's result is handed to the caller, who acts on it.
 */
#include "ui/modal_title.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "icons/button.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui {

bool modal_title(std::string_view title) {
    const theme::Palette& p = theme::active();
    auto galley = theme::layout_cached(theme::job(title, p.text, 18, 700));
    // At least as high as the 32-point button; in a row of 40 the button starts 4 points below the
    // top.
    const ImRect row = kit::allocate({kit::available().x, std::max(32.f, galley->height)});
    // Taken before the cursor moves to the button, so that what follows the title starts below the
    // row.
    const ImVec2 after = ImGui::GetCursorScreenPos();
    const float cy = row.GetCenter().y;
    kit::interact(kit::auto_id(title), {row.Min, {row.Min.x + galley->width, row.Max.y}}, kit::Sense::Hover,
                  {kit::Role::Label, title});
    if (ImGui::IsRectVisible(row.Min, row.Max))
        theme::paint_galley(ImGui::GetWindowDrawList(), *galley, {row.Min.x, cy - galley->height * 0.5f});
    ImGui::SetCursorScreenPos({row.Max.x - 32, cy - 16});
    const icons::ButtonLook look{kit::to_draw(p.control_hover_bg), kit::to_draw(p.border)};
    const auto b = icons::button("modal-close", icons::Icon::X, kit::to_draw(p.text_faint), 32, look);
    ImGui::SetCursorScreenPos(after);
    // The icon button has its own result type, so its fields are copied into a Response for the
    // widget log and the hover text.
    kit::Response resp;
    resp.id = kit::id_of("modal-close");
    resp.rect = ImRect(b.min, b.max);
    resp.hovered = b.hovered;
    resp.clicked = b.clicked;
    kit::log_widget({resp.id, kit::Role::Button, "Close", resp.rect, true, false, ""});
    kit::hover_text(resp, "Close");
    return b.clicked;
}

}  // namespace tarnwick::ui
