/*
 * Both controls claim their space first, then sense the pointer on it, then paint, and return the
 * click of the current frame. Claiming and sensing also run while a control is scrolled out of
 * view; only the painting is skipped, so the layout around it does not change with the scroll
 * position. Each takes its id from its own text through kit::auto_id().
 */
#include "ui/link.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui {

bool link(std::string_view text, float size, kit::Rgba colour) {
    auto galley = theme::layout_cached(theme::job(text, colour, size, 400));
    // The extra point of height makes room for the underline below the text.
    const ImRect r = kit::allocate({galley->width, galley->height + 1});
    const kit::Response resp = kit::interact(kit::auto_id(text), r, kit::Sense::Click, {kit::Role::Link, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        theme::paint_galley(dl, *galley, r.Min);
        // Flooring first gives the line the same sub-pixel offset wherever the text lands: a
        // bottom edge at 40.3 puts y at 39.5.
        const float y = std::floor(r.Max.y) - 0.5f;
        dl->AddLine({r.Min.x, y}, {r.Max.x, y}, kit::to_draw(colour), 1);
    }
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

bool round_button(icons::Icon icon, float diameter, kit::Rgba fill, kit::Rgba icon_colour, std::string_view caption) {
    const theme::Palette& p = theme::active();
    auto galley = theme::layout_cached(theme::job(caption, p.text_muted, 12.5f, 400));
    // Only the diameter is claimed in width, so a caption wider than the circle hangs over equally
    // on both sides and the caller has to leave room for it.
    const ImRect column = kit::allocate({diameter, diameter + 6 + galley->height});
    const ImRect circle(column.Min, {column.Min.x + diameter, column.Min.y + diameter});
    // The caption lies outside the sensed area and does not react to clicks.
    const kit::Response resp =
        kit::interact(kit::auto_id(caption), circle, kit::Sense::Click, {kit::Role::Button, caption});
    if (ImGui::IsRectVisible(column.Min, column.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 c = circle.GetCenter();
        dl->AddCircleFilled(c, diameter * 0.5f, kit::to_draw(resp.hovered ? kit::scaled(fill, 1.15f) : fill), 0);
        kit::paint_icon(dl, kit::square_at(c, 0.4f * diameter), icon, icon_colour);
        theme::paint_galley(dl, *galley, {c.x - galley->width * 0.5f, circle.Max.y + 6});
    }
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

}  // namespace tarnwick::ui
