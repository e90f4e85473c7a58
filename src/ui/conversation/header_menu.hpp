// The popup menus of the header's buttons (room options, private messages):
// one look, opened and closed by their button, drawn after the header so
// that they stand over the conversation.
#pragma once
#include <functional>

#include "kit/id.hpp"
#include "kit/interact.hpp"

namespace tarnwick::ui::chat {

// Remembers where the menu's button is and turns the menu on or off when
// the button was clicked.
void menu_button(kit::Id menu, const kit::Response& button);
// Draws the menu while it is open; `body` draws the entries. A chosen entry,
// Escape or a press outside closes it.
void header_menu(kit::Id menu, const std::function<void()>& body);

}  // namespace tarnwick::ui::chat
