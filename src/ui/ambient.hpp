// The window's ambient background (the palette's fill and glows), painted
// into a picture once per window size and palette and then reused: the
// glow meshes cost far more per frame than one textured rectangle.
#pragma once
#include <cstdint>
#include <vector>

#include "theme/palette.hpp"
#include "theme/text_layout.hpp"

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui {

// The background of `palette` over a `width` x `height` point window as
// straight-alpha RGBA pixels, one pixel per `step` points.
std::vector<std::uint8_t> ambient_pixels(const theme::Palette& palette, int width, int height, int step,
                                         int& pixels_wide, int& pixels_high);

// Paints the active palette's background over `rect` on the background
// layer, from the state's cached picture (made again when stale).
void paint_ambient_cached(app::App& app, app::Context& ctx, const theme::Rect& rect);

}  // namespace tarnwick::ui
