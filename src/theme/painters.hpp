// The theme's painters: the ambient window background with its radial glows,
// rounded rectangles with a diagonal gradient, and the own bubble's base
// colour. They read the active palette when called and cache nothing.
#pragma once
#include <imgui.h>

#include <array>
#include <cstdint>
#include <vector>

#include "theme/color.hpp"
#include "theme/palette.hpp"
#include "theme/text_layout.hpp"

namespace tarnwick::theme {

// An untextured triangle mesh in screen points.
struct Mesh {
    std::vector<ImVec2> positions;
    std::vector<Rgba> colors;
    std::vector<std::uint32_t> indices;  // three per triangle
};

inline constexpr int GLOW_RINGS = 12;
inline constexpr int GLOW_SEGMENTS = 48;

// One glow over `rect`: a centre vertex and 12 rings of 48 vertices fading
// as (1 - m/12)^1.6 to nothing (577 vertices, 1,104 triangles).
Mesh glow_mesh(const Rect& rect, const Glow& glow);

// Adds a mesh to a draw list (positions as given, colours converted).
void add_mesh(ImDrawList* dl, const Mesh& mesh);

// The window background of the active palette: `window_bg`, then each glow
// in order, all clipped to `rect`.
void paint_ambient(ImDrawList* dl, const Rect& rect);

// Corner radii in points: north-west, north-east, south-west, south-east.
struct CornerRadius {
    std::uint8_t nw = 0, ne = 0, sw = 0, se = 0;
    static constexpr CornerRadius all(std::uint8_t r) { return {r, r, r, r}; }
};

// A filled rounded rectangle whose colour runs diagonally from `from` (top
// left) to `to` (bottom right), anti-aliased edge included. Radii above half
// the shorter side are limited to it (255 gives a pill).
void gradient_rect(ImDrawList* dl, const Rect& rect, CornerRadius radius, Rgba from, Rgba to);

// The gradient colour at `p` (premultiplied, full coverage).
Rgba gradient_color(const Rect& rect, ImVec2 p, Rgba from, Rgba to);
// The drawn colour of a vertex at `p` whose anti-aliasing coverage is
// `coverage`: the gradient colour with its alpha times the coverage.
ImU32 gradient_vertex(const Rect& rect, ImVec2 p, std::uint8_t coverage, Rgba from, Rgba to);

// The solid base colour of the user's own bubble.
Rgba own_bubble();

}  // namespace tarnwick::theme
