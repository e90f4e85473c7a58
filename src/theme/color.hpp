// The theme's view of the toolkit's colour (ui/kit/colour.hpp holds the one
// definition): premultiplied 8-bit RGBA, written RRGGBBAA as stored.
#pragma once
#include <cstdint>

#include "ui/kit/colour.hpp"

namespace tarnwick::theme {

using ui::kit::Rgba;
using ui::kit::mix;
using ui::kit::scaled;

inline constexpr Rgba TRANSPARENT = ui::kit::k_transparent;
inline constexpr Rgba WHITE = ui::kit::k_white;

constexpr Rgba hex(std::uint32_t rrggbbaa) { return ui::kit::rgba(rrggbbaa); }
constexpr std::uint32_t hex_of(Rgba c) {
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
}

}  // namespace tarnwick::theme
