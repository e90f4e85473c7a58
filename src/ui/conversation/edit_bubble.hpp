// The bubble of a message being edited in place: a field over the edited
// text with Save and Cancel. Enter saves, Shift+Enter breaks the line,
// Escape cancels. The text lives in `app::App::editing`; Save and Cancel
// are carried out after the list (see message_actions.hpp).
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include "app/msg.hpp"
#include "kit/id.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

// True while `msg` is the one being edited.
bool is_editing(const app::App& app, const app::Msg& msg);

// Draws the edit bubble from `top` in the column (left, width); returns its
// rectangle.
ImRect edit_bubble(app::App& app, kit::Id list, const app::Msg& msg, bool continuation, float left, float width,
                   float top);

}  // namespace tarnwick::ui::chat
