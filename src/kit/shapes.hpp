// The kit's painters: rounded rectangles with strokes inside or outside,
// pills, blurred shadows, the accent gradient, icons, and the ids of
// widgets that have no fixed word of their own. Colours come from the
// caller; nothing is kept.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "icons/icon.hpp"
#include "theme/painters.hpp"
#include "theme/text_layout.hpp"
#include "kit/colour.hpp"
#include "kit/id.hpp"

namespace tarnwick::ui::kit {

// A corner radius that makes a pill (limited to half the shorter side).
inline constexpr float k_pill = 255.f;

// The radius as painted: at most half the shorter side.
float limit_radius(const ImRect& r, float radius);

void fill_rect(ImDrawList* dl, const ImRect& r, float radius, Rgba fill);
// A stroke of `width` lying inside (or, outside, around) the rectangle.
void stroke_inside(ImDrawList* dl, const ImRect& r, float radius, float width, Rgba colour);
void stroke_outside(ImDrawList* dl, const ImRect& r, float radius, float width, Rgba colour);
// A shape filled with `colour` whose edge fades out over `blur` points
// (half inside, half outside the rectangle grown by `spread`).
void shadow(ImDrawList* dl, const ImRect& r, float radius, Rgba colour, float blur, float spread = 0);
// The same with a radius of its own for each corner.
void shadow(ImDrawList* dl, const ImRect& r, theme::CornerRadius radius, Rgba colour, float blur, float spread = 0);
// The accent gradient of the active palette; `strength` scales both ends
// (0.5 for a disabled button).
void accent_fill(ImDrawList* dl, const ImRect& r, float radius, float strength = 1.f);

// The outline of a rounded rectangle as dashes: a closed polyline of four
// quarter-circle corners of `arc_points` points each, walked from the top
// left, `dash` points drawn and `gap` points skipped in turn.
void dashed_outline(ImDrawList* dl, const ImRect& r, float radius, int arc_points, float dash, float gap,
                    float width, Rgba colour);
// The same outline's points.
ImVector<ImVec2> rounded_outline(const ImRect& r, float radius, int arc_points);
// The dashes drawn along a closed polyline: pairs of start and end points.
// A dash may run round a corner, as several segments.
ImVector<ImVec2> dash_segments(const ImVector<ImVec2>& closed, float dash, float gap);

// An icon over the square `r`, tinted.
void paint_icon(ImDrawList* dl, const ImRect& r, icons::Icon icon, Rgba tint);
// A square of `side` centred at `c`.
ImRect square_at(ImVec2 c, float side);

theme::Rect to_theme(const ImRect& r);

// An id for a widget known by its label only (buttons): the label in the
// current window's id stack, told apart from an earlier one of the same
// label in the same frame by its order.
Id auto_id(std::string_view label);

}  // namespace tarnwick::ui::kit
