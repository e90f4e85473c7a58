// Passive text items that take their place in the layout: a one-line label
// and a label wrapped to a width. Both are logged as labels, so tests read
// what the user sees. Nothing is kept.
#pragma once
#include <string_view>

#include "kit/colour.hpp"
#include "kit/interact.hpp"

namespace tarnwick::ui::kit {

// One line, as wide as its text.
Response label(std::string_view text, Rgba colour, float size, int weight = 400);

// The text wrapped at `width` (words kept whole, long ones broken); as wide
// as its widest row, or, when `centred`, taking the whole width with every
// row centred in it (the logged rectangle is the text's own).
Response wrapped_label(std::string_view text, Rgba colour, float size, float width, int weight = 400,
                       bool centred = false);

}  // namespace tarnwick::ui::kit
