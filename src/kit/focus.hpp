// Keyboard focus by widget id: asked for from anywhere (a picker asks for the
// composer's field), honoured by the widget when it next draws, tested by id.
//
// Index
//   request_focus() / has_focus() / focused_id() / nothing_focused() / clear_focus() / focus_requested()
//   mark_key_layer() / behind_key_layer()  a layer in front keeps the keys to itself
//   tab_neighbour() / release_focus()      Tab order among a layer's fields and boxes
//   take_focus_request() / note_focus()   for the widgets that can hold focus
#pragma once
#include <imgui.h>

#include <optional>

#include "kit/id.hpp"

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

// Inside a floating area: it is a layer that takes the keyboard (a modal, a
// menu, a card). While it stands in front, Tab stays among its fields and no
// field outside it takes a key, a click or the focus.
void mark_key_layer();
// The window being drawn lies behind the top-most such layer (as of the
// last frame, the one whose input this frame handles).
bool behind_key_layer();

// A field that takes the focus as it appears (its panel or dialog opens):
// asks for it when the field was not drawn in the frame before. Call every
// frame before drawing the field.
void focus_when_shown(Id id);

// The widget after (or before) `id` in Tab order: the enabled fields and
// check boxes drawn in the last frame in the same layer (top-level window)
// as `id`, going round; 0 when there is no other.
Id tab_neighbour(Id id, ImGuiID layer, bool backwards);
// The widget `id` gives the focus up (it passed it on); nothing when it
// does not hold it.
void release_focus(Id id);

// For a focusable widget, before it draws: true once after request_focus(id);
// the widget then gives itself focus (SetKeyboardFocusHere for a field).
bool take_focus_request(Id id);
// For a focusable widget, every frame after it drew: whether it holds focus
// now (for a field, ImGui::IsItemActive() of its edit).
void note_focus(Id id, bool focused);

}  // namespace tarnwick::ui::kit
