// The on/off controls: a labelled switch and a check box. Both change the
// caller's bool when clicked; this frame's drawing shows the value from
// before the click.
#pragma once
#include <string_view>

#include "kit/interact.hpp"

namespace tarnwick::ui::kit {

// A 36 x 20 track and its label in one row as wide as the available space;
// a click on either toggles. (`switch` itself is a C++ keyword.)
Response switch_(bool& on, std::string_view label);

// An 18 x 18 box.
Response checkbox(bool& checked);

}  // namespace tarnwick::ui::kit
