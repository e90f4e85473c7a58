// The underlined text link and the big round buttons of the call screen.
#pragma once
#include <string_view>

#include "icons/icon.hpp"
#include "kit/colour.hpp"

namespace tarnwick::ui {

// An underlined label that senses clicks; true when clicked.
bool link(std::string_view text, float size, kit::Rgba colour);

// A `diameter` circle with an icon and a caption below it; true when the circle was clicked.
bool round_button(icons::Icon icon, float diameter, kit::Rgba fill, kit::Rgba icon_colour, std::string_view caption);

}  // namespace tarnwick::ui
