// Styled text helpers for hand-painted labels: the one-style layout job, the
// per-section format, painting a job at an anchor, and avatar initials. A
// weight is the variable font's "wght" value per section, never a font file.
#pragma once
#include <imgui.h>

#include <string>
#include <string_view>

#include "theme/color.hpp"
#include "theme/text_layout.hpp"

namespace tarnwick::theme {

// Which point of the laid-out block sits at the given position.
struct Anchor {
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Top;
};
inline constexpr Anchor LEFT_TOP{HAlign::Left, VAlign::Top};
inline constexpr Anchor LEFT_CENTER{HAlign::Left, VAlign::Center};
inline constexpr Anchor CENTER_CENTER{HAlign::Center, VAlign::Center};
inline constexpr Anchor RIGHT_CENTER{HAlign::Right, VAlign::Center};
inline constexpr Anchor CENTER_TOP{HAlign::Center, VAlign::Top};
inline constexpr Anchor RIGHT_TOP{HAlign::Right, VAlign::Top};
inline constexpr Anchor LEFT_BOTTOM{HAlign::Left, VAlign::Bottom};
inline constexpr Anchor CENTER_BOTTOM{HAlign::Center, VAlign::Bottom};
inline constexpr Anchor RIGHT_BOTTOM{HAlign::Right, VAlign::Bottom};

// Size in points, colour, "wght"; everything else at the defaults (no
// italics, no letter spacing, the face's own line height, bottom-aligned).
TextFormat format(Rgba color, float size, int weight);

// The text as one section in `format(...)`: no width or row limit, words
// kept whole, line breaks start rows, left-aligned. Takes owned strings,
// borrowed strings and slices alike.
LayoutJob job(std::string_view text, Rgba color, float size, int weight);

// The top-left corner of a w x h block whose `anchor` point sits at `pos`.
ImVec2 anchored(Anchor anchor, ImVec2 pos, float w, float h);

// Lays out `job(...)` (cached), paints it anchored at `pos` and returns the
// rectangle it occupies.
Rect paint_text(ImDrawList* dl, Anchor anchor, std::string_view text, Rgba color, ImVec2 pos, float size,
                int weight);
// The same over any metrics, for tests: lays out and returns the rectangle,
// painting only when `dl` is given.
Rect paint_text_with(TextMetrics& metrics, ImDrawList* dl, Anchor anchor, std::string_view text, Rgba color,
                     ImVec2 pos, float size, int weight);

// Initials of a display name: "?" without words; the first two graphemes
// of a single word; else the first graphemes of the first and last words
// (an emoji or a letter with its marks is never cut); upper-cased in full
// (ß gives SS).
std::string initials(std::string_view name);

// Full Unicode upper-casing.
std::string upper(std::string_view text);

}  // namespace tarnwick::theme
