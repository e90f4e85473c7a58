/*
 * Each control allocates its space, passes its area and current value to interact(), paints, and
 * flips the caller's bool last. That bool is the state; neither function keeps a copy. The check
 * box also works from the keyboard, carrying its focus from frame to frame by widget id, while the
 * switch answers to clicks alone.
 */
#include "kit/toggles.hpp"

#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/theme.hpp"
#include "theme/text_paint.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {

Response switch_(bool& on, std::string_view label) {
    const theme::Palette& p = theme::active();
    const float row_h = theme::spacing().interact_height;
    auto galley = theme::layout_cached(theme::job(label, p.text, 14.5f, 400));
    const ImRect row = allocate({available().x, std::max(row_h, 20.f)});
    // Rounded so that the track's top and bottom, 10 either side, fall on whole coordinates.
    const float cy = std::round(row.GetCenter().y);
    const ImRect track({row.Min.x, cy - 10}, {row.Min.x + 36, cy + 10});
    const ImRect text({track.Max.x + 10, cy - galley->height * 0.5f},
                      {track.Max.x + 10 + galley->width, cy + galley->height * 0.5f});
    const Id id = auto_id(label);
    const std::string_view value = on ? "on" : "off";
    const Response t = interact(id, track, Sense::Click, {Role::Switch, label, value});
    // The label gets an id derived from the track's, so the two areas stay separate widgets; the
    // gap of 10 between them belongs to neither.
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
        // The knob's centre sits 10 from the track's end, which leaves a margin of 3 around its
        // radius of 7.
        const float knob_x = on ? track.Max.x - 10 : track.Min.x + 10;
        dl->AddCircleFilled({knob_x, cy}, 7, to_draw(k_white), 24);
        theme::paint_galley(dl, *galley, text.Min);
    }
    if (both.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (both.clicked) on = !on;
    return both;
}

Response checkbox(bool& checked) {
    const theme::Palette& p = theme::active();
    const ImRect r = allocate({18, 18});
    const Id id = auto_id("checkbox");
    // A stop in Tab order: it holds the keyboard focus by id, and Space
    // toggles it while it does.
    const bool behind = behind_key_layer();
    // Behind the key layer the box neither accepts a pending focus request nor counts as focused,
    // so the keys below are left alone.
    if (!behind) take_focus_request(id);
    Response resp = interact(id, r, Sense::Click, {Role::Checkbox, "", checked ? "on" : "off"});
    bool focused = !behind && has_focus(id);
    // A click takes the focus at once; a press elsewhere gives it up.
    if (resp.clicked) focused = true;
    else if (focused && pointer_pressed() && !resp.hovered) focused = false;
    // One flag gathers click and Space, so both in the same frame still flip the value once.
    bool toggle = resp.clicked;
    if (focused && take_key(id, ImGuiKey_Space)) toggle = true;
    if (focused && take_key(id, ImGuiKey_Tab)) {
        const ImGuiWindow* w = ImGui::GetCurrentWindow();
        // With no neighbour (id 0) the box keeps its focus. Otherwise it lets go before the focus
        // is requested for the next stop.
        if (const Id next = tab_neighbour(id, w->RootWindow->ID, ImGui::GetIO().KeyShift)) {
            focused = false;
            release_focus(id);
            request_focus(next);
        }
    }
    note_focus(id, focused);
    if (!focused) release_focus(id);
    resp.focused = focused;
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (focused) {
            ImRect ring = r;
            ring.Expand(1.5f);
            stroke_outside(dl, ring, 5, 3, p.accent_glow);
        }
        if (checked) {
            accent_fill(dl, r, 5);
            ImRect in = r;
            // Shrinks the 18 x 18 box to 11 x 11 for the tick.
            in.Expand(-3.5f);
            paint_icon(dl, in, icons::Icon::Check, k_white);
        } else {
            fill_rect(dl, r, 5, p.inset_bg);
            stroke_inside(dl, r, 5, 1.5f, p.border_strong);
        }
    }
    hand_cursor_if_hovered(resp);
    if (toggle) checked = !checked;
    return resp;
}

}  // namespace tarnwick::ui::kit
