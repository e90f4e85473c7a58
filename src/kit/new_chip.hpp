// The small "NEW" chip painted at the end of a row. Paints only.
#pragma once
#include <imgui.h>

namespace tarnwick::ui::kit {

// The chip with its right edge at `right` and centred on `centre_y`;
// returns its left edge so the caller can place more to its left.
float paint_new_chip(ImDrawList* dl, float right, float centre_y);

}  // namespace tarnwick::ui::kit
