// Pixels per point (the window's content scale), handled in one place: the
// screens work in points; fonts are baked at points x scale and drawn at
// 1 / scale; icons are rasterised at whole pixels; the window's input and
// framebuffer are converted between pixels and points once per frame.
#pragma once
#include <imgui.h>

namespace tarnwick::theme {

// The scale in use (1 until set).
float pixels_per_point();
// Sets the scale (the window loop, when the content scale changes); fonts
// must then be baked again at font_pixels() by their owner.
void set_pixels_per_point(float scale);

// The pixel size to bake a font of `points` at.
float font_pixels(float points);
// The whole number of pixels to rasterise an icon of `points` at (at least 1).
int icon_pixels(float points);
// Snaps a coordinate in points to the pixel grid.
float snap(float points);

// Between the backend's NewFrame and ImGui::NewFrame: turns the window's
// pixel sizes and the pointer events queued since the last frame into points,
// and draws fonts at 1 / scale. Without effect at scale 1.
void convert_input_to_points(ImGuiIO& io);

}  // namespace tarnwick::theme
