// The call screen: the window's only content for the whole of a call (but
// a call ringing in on a wide window, which gets the incoming-call bar).
// Drawn every frame from `App::call`; acts only through the application's
// call actions and the engine handle, and keeps nothing of its own.
#pragma once
#include "kit/avatars.hpp"

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui {

// The picture, name and state of the other party over the whole area, with
// Decline and Accept while ringing in, else Mute and End. Nothing without a call.
void call_screen(app::App& app, app::Context& ctx, kit::PictureSource& pictures);

}  // namespace tarnwick::ui
