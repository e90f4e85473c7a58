// Count badges: the texts of the Part's two cap rules and the stand-alone
// count pill. Nothing is kept.
#pragma once
#include <string>

#include "kit/colour.hpp"

namespace tarnwick::ui::kit {

// Toolbar badges and count pills: "99+" above 99, else the count.
std::string badge_text(long count);
// Segment badges: the count capped at 99, without a plus sign.
std::string segment_badge_text(long count);

// Width of a badge holding `text` at 10.5 points, weight 700:
// the larger of text width + 10 and 17 (count pills, segment badges).
float pill_width(const std::string& text);

// A stand-alone badge in a row: 17 high, hover only, corner radius 9.
void pill_count(long count, Rgba fill, Rgba text_colour);

}  // namespace tarnwick::ui::kit
