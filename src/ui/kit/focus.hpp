// Keyboard focus by widget id: asked for from anywhere (a picker asks for the
// composer's field), honoured by the widget when it next draws, tested by id.
//
// Index
//   request_focus() / has_focus() / focused_id() / nothing_focused() / clear_focus() / focus_requested()
//   take_focus_request() / note_focus()   for the widgets that can hold focus
#pragma once
#include <optional>

#include "ui/kit/id.hpp"

namespace tarnwick::ui::kit {

// The widget `id` takes the keyboard focus when it next draws.
void request_focus(Id id);
// The widget `id` holds the keyboard focus (as of its last drawing).
bool has_focus(Id id);
// The widget holding the keyboard focus, if any.
std::optional<Id> focused_id();
// No widget holds the keyboard focus (and no Dear ImGui field is active).
bool nothing_focused();
// Takes the focus from whichever widget holds it.
void clear_focus();
// Some widget was asked to take the focus and has not yet.
bool focus_requested();

// For a focusable widget, before it draws: true once after request_focus(id);
// the widget then gives itself focus (SetKeyboardFocusHere for a field).
bool take_focus_request(Id id);
// For a focusable widget, every frame after it drew: whether it holds focus
// now (for a field, ImGui::IsItemActive() of its edit).
void note_focus(Id id, bool focused);

}  // namespace tarnwick::ui::kit
