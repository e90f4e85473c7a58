// The interface's colour: 8-bit RGBA with premultiplied alpha, stored exactly
// as written (0x09090909 is white at about 3.5 % opacity). Arithmetic works on
// the stored bytes; conversion to Dear ImGui's straight alpha happens only at
// the draw call.
#pragma once
#include <cstdint>

namespace tarnwick::theme {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    // From eight hexadecimal digits RRGGBBAA, already premultiplied.
    static constexpr Rgba hex(std::uint32_t rrggbbaa) {
        return {static_cast<std::uint8_t>(rrggbbaa >> 24), static_cast<std::uint8_t>(rrggbbaa >> 16),
                static_cast<std::uint8_t>(rrggbbaa >> 8), static_cast<std::uint8_t>(rrggbbaa)};
    }
    constexpr std::uint32_t to_hex() const {
        return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
    }
    friend constexpr bool operator==(Rgba, Rgba) = default;

    // Each stored channel times f, rounded to nearest and kept in 0..255
    // (a fade below 1, a brightening above).
    Rgba scaled(float f) const;
};

inline constexpr Rgba TRANSPARENT{0, 0, 0, 0};
inline constexpr Rgba WHITE{255, 255, 255, 255};

// The gradient's byte rule: (1 - t) x from + t x to + 0.5, clamped to 0..255
// and truncated, per stored channel; t is clamped to 0..1.
Rgba mix(Rgba from, Rgba to, float t);

// Dear ImGui's packed straight-alpha colour for a premultiplied one.
std::uint32_t to_imgui(Rgba c);

}  // namespace tarnwick::theme
