// A rectangle of the frame kept as pixels: taken when the renderer reaches
// a point of a draw list, and drawn back, pixel for pixel, in one quad. A
// part of the window that did not change since it was taken can stand in
// for itself without being laid out or drawn again. Needs the OpenGL
// renderer; without one (headless) nothing is ever taken.
//
// Index
//   take_snapshot()     at this point of a draw list, keep a rectangle's pixels
//   snapshot_ready()    they were taken, for that rectangle
//   draw_snapshot()     draw them back
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include "kit/id.hpp"

namespace tarnwick::ui::kit {

// When the renderer reaches this point of `dl`, the framebuffer's pixels
// under `rect` (screen points, widened to whole pixels and kept inside the
// draw list's clip rectangle) are copied into a texture kept under `id`.
// Until then the snapshot is not ready.
void take_snapshot(Id id, ImDrawList* dl, const ImRect& rect);

// The pixels under `id` were taken for `rect` at the window's present
// scale, and the renderer has copied them.
bool snapshot_ready(Id id, const ImRect& rect);

// Adds the pixels under `id` to `dl` where they were taken, replacing what
// is beneath (no blending). Only when snapshot_ready().
void draw_snapshot(Id id, ImDrawList* dl);

// Drops the pixels (the texture stays for the next take).
void forget_snapshot(Id id);

}  // namespace tarnwick::ui::kit
