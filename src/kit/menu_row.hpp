// One entry of a popup menu: icon, text, a hover fill; a click closes the
// popup it sits in.
#pragma once
#include <optional>
#include <string_view>

#include "icons/icon.hpp"

namespace tarnwick::ui::kit {

// True when clicked this frame (and the enclosing popup is told to close).
bool menu_row(std::optional<icons::Icon> icon, std::string_view text, bool danger = false);

}  // namespace tarnwick::ui::kit
