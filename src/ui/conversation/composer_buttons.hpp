// The composer's round buttons beside its field: the paperclip (a file
// dialog, or on a phone the attach menu) and the face that opens the emoji
// picker writing into the field.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include "kit/interact.hpp"

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui::chat {

// Paints the attach button in `rect` and acts on its click.
void attach_button(app::App& app, app::Context& ctx, const ImRect& rect);

// Paints the emoji button in `rect` (sensed as `response`) and opens or
// closes the picker for the composer; while it is open for the composer the
// picker stays against this button.
void emoji_button(app::App& app, const ImRect& rect, const kit::Response& response);

}  // namespace tarnwick::ui::chat
