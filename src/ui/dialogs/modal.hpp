// The one look of the dialog layer's modals (backdrop, frame, shadow), the
// title row every body starts with and the buttons row every form dialog
// ends with. Between the two the body scrolls, so a modal never grows past
// the window and its title and buttons stay in view. The administration
// page's confirmation shares them.
#pragma once
#include <functional>
#include <string_view>

#include "kit/id.hpp"

namespace tarnwick::ui::dialogs {

// Opens the modal `id` for a body of `width` and runs the body; true when
// the modal asks to close (backdrop, Escape while top-most, or the body).
bool modal(kit::Id id, float width, const std::function<void()>& body);

// The body's title row; its close button closes the modal. What follows,
// up to the buttons row (or the body's end), scrolls inside the window.
void title(std::string_view text);

// The right-to-left row of a form's buttons: `action` first (rightmost),
// then "Cancel", which closes the modal. True when `action` was clicked.
enum class Action { Primary, Danger };
bool buttons(std::string_view action, Action style, bool enabled = true);

}  // namespace tarnwick::ui::dialogs
