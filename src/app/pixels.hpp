// Pictures as the screens need them: 8-bit RGBA pixels (not premultiplied)
// fitted within a largest side, and a copied picture encoded as PNG. Pure
// computations on libvips; safe on any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "net/upright.hpp"

namespace tarnwick::app {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
};

// The picture scaled down (never up) to fit a square of `largest` pixels,
// keeping its aspect ratio, as sRGB RGBA with 8 bits per channel.
Result<Pixels> rgba_within(const net::Upright& picture, int largest);

// The PNG file of `width` x `height` RGBA pixels.
Result<std::string> png_of(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace tarnwick::app
