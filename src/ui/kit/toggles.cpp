/*
 * Draws two on/off controls that edit the caller's bool directly. Each one reserves its space,
 * registers its interaction, paints, and flips the value last. The picture therefore shows the
 * state from before the click, and the new state is painted on the next frame, while the caller
 * already sees it on return.
 */
#include "ui/kit/toggles.hpp"

#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/theme.hpp"
#include "theme/text_paint.hpp"
#include "ui/kit/layout.hpp"
#include "ui/kit/shapes.hpp"

namespace tarnwick::ui::kit {

// The row takes the full available width, but clicks count on the track and on the text, not on
// the gap of 10 between them or the empty rest of the row.
Response switch_(bool& on, std::string_view label) {
    const theme::Palette& p = theme::active();
    const float row_h = theme::spacing().interact_height;
    auto galley = theme::layout_cached(theme::job(label, p.text, 14.5f, 400));
    const ImRect row = allocate({available().x, std::max(row_h, 20.f)});
    // Rounded so the track's edges and the knob share one whole vertical position.
    const float cy = std::round(row.GetCenter().y);
    const ImRect track({row.Min.x, cy - 10}, {row.Min.x + 36, cy + 10});
    const ImRect text({track.Max.x + 10, cy - galley->height * 0.5f},
                      {track.Max.x + 10 + galley->width, cy + galley->height * 0.5f});
    const Id id = auto_id(label);
    const std::string_view value = on ? "on" : "off";
    const Response t = interact(id, track, Sense::Click, {Role::Switch, label, value});
    // The text gets an id derived from the switch's, which keeps the two areas distinct. Their
    // responses are joined below, so a click on either flips the switch.
    const Response l = interact(id_of(id, "label"), text, Sense::Click, {Role::Label, label});
    const Response both = t | l;
    if (ImGui::IsRectVisible(row.Min, row.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (on) {
            accent_fill(dl, track, k_pill);
        } else {
            fill_rect(dl, track, k_pill, p.control_hover_bg);
            stroke_inside(dl, track, k_pill, 1, p.border_strong);
        }
        // The knob's centre sits 10 from the end of the track, which is half its height of 20.
        // With a radius of 7 that leaves an even rim of 3.
        const float knob_x = on ? track.Max.x - 10 : track.Min.x + 10;
        dl->AddCircleFilled({knob_x, cy}, 7, to_draw(k_white), 24);
        theme::paint_galley(dl, *galley, text.Min);
    }
    if (both.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (both.clicked) on = !on;
    return both;
}

// Has no text of its own, so the accessible label is empty and the caller places any caption
// beside it.
Response checkbox(bool& checked) {
    const theme::Palette& p = theme::active();
    const ImRect r = allocate({18, 18});
    const Response resp = interact(auto_id("checkbox"), r, Sense::Click, {Role::Checkbox, "", checked ? "on" : "off"});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (checked) {
            accent_fill(dl, r, 5);
            ImRect in = r;
            // Shrinks the box by 3.5 on each side, leaving the tick 11 of the 18.
            in.Expand(-3.5f);
            paint_icon(dl, in, icons::Icon::Check, k_white);
        } else {
            fill_rect(dl, r, 5, p.inset_bg);
            stroke_inside(dl, r, 5, 1.5f, p.border_strong);
        }
    }
    hand_cursor_if_hovered(resp);
    if (resp.clicked) checked = !checked;
    return resp;
}

}  // namespace tarnwick::ui::kit
