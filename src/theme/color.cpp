#include "theme/color.hpp"

#include <algorithm>
#include <cmath>

namespace tarnwick::theme {
namespace {

std::uint8_t clamp_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f)); }

}  // namespace

Rgba Rgba::scaled(float f) const {
    auto s = [f](std::uint8_t c) { return clamp_byte(std::round(c * f)); };
    return {s(r), s(g), s(b), s(a)};
}

Rgba mix(Rgba from, Rgba to, float t) {
    t = std::clamp(t, 0.f, 1.f);
    auto m = [t](std::uint8_t x, std::uint8_t y) { return clamp_byte((1.f - t) * x + t * y + 0.5f); };
    return {m(from.r, to.r), m(from.g, to.g), m(from.b, to.b), m(from.a, to.a)};
}

std::uint32_t to_imgui(Rgba c) {
    if (c.a == 0) return 0;
    auto un = [a = c.a](std::uint8_t v) -> std::uint32_t {
        return std::min<std::uint32_t>(255, (std::uint32_t{v} * 255 + a / 2) / a);
    };
    // IM_COL32 packs A,B,G,R from the high byte down.
    return (std::uint32_t{c.a} << 24) | (un(c.b) << 16) | (un(c.g) << 8) | un(c.r);
}

}  // namespace tarnwick::theme
