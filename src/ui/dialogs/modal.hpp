// The one look of the dialog layer's modals (backdrop, frame, shadow) and
// the buttons row every form dialog ends with; the administration page's
// confirmation shares them.
#pragma once
#include <functional>
#include <string_view>

#include "ui/kit/id.hpp"

namespace tarnwick::ui::dialogs {

// Opens the modal `id` for a body of `width` and runs the body; true when
// the modal asks to close (backdrop, Escape while top-most, or the body).
bool modal(kit::Id id, float width, const std::function<void()>& body);

// The right-to-left row of a form's buttons: `action` first (rightmost),
// then "Cancel", which closes the modal. True when `action` was clicked.
enum class Action { Primary, Danger };
bool buttons(std::string_view action, Action style, bool enabled = true);

}  // namespace tarnwick::ui::dialogs
