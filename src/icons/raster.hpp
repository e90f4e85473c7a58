// Turning an icon drawing into pixels: the pixel size for a side in points,
// the texture key, and SVG bytes to RGBA by a small rasteriser of our own
// (no picture library to open for the first screen). No GL here, so it
// runs in unit tests without a window.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/pixel_store.hpp"
#include "icons/icon.hpp"

namespace tarnwick::icons {

// Straight-alpha RGBA rows, top row first: the form icons are kept in too.
using Image = pixel_store::Pixels;

// An image, or the text of why there is none.
struct Rasterised {
    std::optional<Image> image;
    std::string error;
};

// The square's pixel count: side x pixels-per-point rounded half away from
// zero, never below 8.
std::uint32_t pixel_size(float side_points, float pixels_per_point);

// "bytes://icon-send-32.svg".
std::string texture_key(Icon icon, std::uint32_t px);

// Rasterises an SVG document so its larger side is exactly `px` pixels, on a
// px x px square. The colour channels come out white: the drawings are white
// and are tinted when painted, and white under transparent pixels keeps
// filtered edges from darkening.
Rasterised rasterise(std::span<const unsigned char> svg, std::uint32_t px);

}  // namespace tarnwick::icons
