// The profile card's small drawing routines: the role chip, the square icon
// button, the kick button, the "Request sent" strip and the presence line.
#pragma once
#include <string_view>

#include "icons/icon.hpp"
#include "kit/interact.hpp"

namespace tarnwick::ui::card {

void role_chip(std::string_view text);
kit::Response icon_button(icons::Icon icon, float width, float height, std::string_view tip);
kit::Response kick_button(float width);
void sent(float width);
void presence_line(float width, bool online);

}  // namespace tarnwick::ui::card
