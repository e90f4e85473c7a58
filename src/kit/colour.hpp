// The toolkit's names for the theme's colour (theme/color.hpp holds the one
// definition): premultiplied 8-bit RGBA, converted only at the draw call.
#pragma once
#include "theme/color.hpp"

namespace tarnwick::ui::kit {

using theme::Rgba;
using theme::rgba;
using theme::from_straight;
using theme::k_transparent;
using theme::k_white;
using theme::k_black;
using theme::scaled;
using theme::mix;
using theme::to_draw;
using theme::to_style;
using theme::opacity;
using theme::push_opacity;
using theme::pop_opacity;
using theme::Opacity;

}  // namespace tarnwick::ui::kit
