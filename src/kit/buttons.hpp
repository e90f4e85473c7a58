// The three button styles: primary (the accent call to action), secondary
// (the quiet action) and danger (destructive actions). Each allocates its
// rectangle in the current layout, paints itself in the active palette when
// visible and reports what the user did; none keeps state.
#pragma once
#include <optional>
#include <string_view>

#include "icons/icon.hpp"
#include "kit/colour.hpp"
#include "kit/interact.hpp"

namespace tarnwick::ui::kit {

// Sizes that follow from a button's height.
struct ButtonSizes {
    float font = 0;  // text size in points (weight 600)
    float icon = 0;  // icon side
    float gap = 0;   // icon side + 7 with an icon, else 0
    float pad = 0;   // added to the content width when the width follows the text
};
ButtonSizes primary_sizes(float height, bool with_icon);
ButtonSizes secondary_sizes(float height, bool with_icon);
// The width of a button: `width` with `fill`, else content + pad.
float button_width(const ButtonSizes& s, float text_width, bool fill, float width);

Response primary(std::optional<icons::Icon> icon, std::string_view text, bool fill, float height, float width,
                 bool enabled = true);
Response secondary(std::optional<icons::Icon> icon, std::string_view text, bool fill, float height, float width,
                   Rgba text_colour);
Response danger(std::string_view text, bool fill, float height, float width);
// The destructive button where the danger tint is already the ground (a
// deletion box): filled with the danger colour itself, its text in the
// window's ground on dark palettes and white on light ones.
Response danger_solid(std::string_view text, float height);

}  // namespace tarnwick::ui::kit
