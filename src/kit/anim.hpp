// Small animations driven by the frame's input time: a boolean easing
// between 0 and 1, and the turning spinner. Both ask for the next frame while
// they move; nothing relies on continuous repainting.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>

#include "kit/colour.hpp"
#include "kit/id.hpp"

namespace tarnwick::ui::kit {

// Progress of `id` towards `target` (1 for true, 0 for false), moving
// linearly over `seconds`. The first call for an id starts at the target.
// Requests a repaint while it moves.
float animate_bool(Id id, bool target, float seconds);

// An animation drawn in whole steps, a device pixel's movement each:
// `level(t)` is the step shown at input time t. The first time after `now`,
// within `horizon` seconds, at which the step differs from the one at `now`
// (a little after it, so that a frame then shows the new step); nothing
// when it stays. A frame between two steps would draw the same pixels.
std::optional<double> next_step(const std::function<long(double)>& level, double now, double horizon);
// Asks for the frame of the next step (nothing when there is none in `horizon`).
void repaint_at_next_step(const std::function<long(double)>& level, double now, double horizon);

// Paints a spinner (a turning three-quarter ring) at `centre`; asks for the
// frame at which it has turned by a pixel at its rim (at most 30 a second).
// `time` in seconds turns it.
void paint_spinner(ImDrawList* list, ImVec2 centre, float radius, Rgba colour, double time);
// The spinner of size `square`'s height, centred in it: the ring and its
// stroke stay inside the square.
void paint_spinner_in(ImDrawList* list, const ImRect& square, Rgba colour);
// Allocates a `size` square in the current layout and paints a spinner in it.
void spinner(float size, Rgba colour);

}  // namespace tarnwick::ui::kit
