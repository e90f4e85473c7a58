// Colours as the palettes and the screens give them: 8-bit RGBA with
// premultiplied alpha, written RRGGBBAA exactly as stored (0x09090909 is
// white at about 3.5 %).
// Dear ImGui draws straight alpha, so a colour is converted only at the draw
// call (`to_draw`), where the opacity stack is applied too.
//
// Index
//   Rgba, rgba()          the colour type and its hex constructor
//   scaled(), mix()       arithmetic on the stored (premultiplied) bytes
//   to_draw(), to_style() conversion for ImDrawList and for ImGuiStyle
//   Opacity               a multiplier for everything painted inside a scope
//   hex(), hex_of()       the palettes' spelling of rgba() and back
#pragma once
#include <imgui.h>

#include <cstdint>

namespace tarnwick::theme {

// Premultiplied 8-bit RGBA: r, g and b never meaningfully exceed a.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Rgba, Rgba) = default;
};

// From 0xRRGGBBAA, taken as already premultiplied (the palettes' form).
constexpr Rgba rgba(std::uint32_t rrggbbaa) {
    return {std::uint8_t(rrggbbaa >> 24), std::uint8_t(rrggbbaa >> 16), std::uint8_t(rrggbbaa >> 8),
            std::uint8_t(rrggbbaa)};
}
// From straight (unpremultiplied) channels, e.g. "#FF6B81 at 55 %".
Rgba from_straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

inline constexpr Rgba k_transparent{0, 0, 0, 0};
inline constexpr Rgba k_white{255, 255, 255, 255};
inline constexpr Rgba k_black{0, 0, 0, 255};

// Every stored channel times f, plus 0.5, truncated and kept in 0..255
// (a fade below 1, a brighter and more opaque colour above 1).
Rgba scaled(Rgba c, float f);
// From `from` towards `to` by t in 0..1 on the stored bytes:
// (1 - t) x from + t x to + 0.5, truncated and kept in 0..255.
Rgba mix(Rgba from, Rgba to, float t);

// Straight-alpha ImU32 for ImDrawList, multiplied by the current opacity.
ImU32 to_draw(Rgba c);
// The same with an explicit opacity in place of the stack's.
ImU32 to_draw(Rgba c, float opacity);
// The same colour with only its alpha times `coverage` (0..1), the channels
// kept: an anti-aliased edge that fades to the shape's own colour.
ImU32 to_draw_covered(Rgba c, float coverage);
// Straight-alpha ImVec4 for ImGuiStyle::Colors (no opacity: ImGui applies
// style.Alpha itself, which the opacity stack keeps in step).
ImVec4 to_style(Rgba c);

// The product of all opacities pushed in this frame (1 outside any).
float opacity();
// Multiplies everything painted until the matching pop (our painters through
// `to_draw`, Dear ImGui's own widgets through style.Alpha). Per frame: the
// stack must be empty again when the frame ends.
void push_opacity(float factor);
void pop_opacity();

// Scope form of push_opacity / pop_opacity.
struct Opacity {
    explicit Opacity(float factor) { push_opacity(factor); }
    ~Opacity() { pop_opacity(); }
    Opacity(const Opacity&) = delete;
    Opacity& operator=(const Opacity&) = delete;
};


inline constexpr Rgba TRANSPARENT = k_transparent;
inline constexpr Rgba WHITE = k_white;

constexpr Rgba hex(std::uint32_t rrggbbaa) { return rgba(rrggbbaa); }
constexpr std::uint32_t hex_of(Rgba c) {
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
}

}  // namespace tarnwick::theme
