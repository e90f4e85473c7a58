// The incoming-call bar: the lighter view of a call ringing in while the
// window is wide, a top panel over the usual screen. Drawn every frame from
// `App::call`; acts only through the application's call actions.
#pragma once
#include "kit/avatars.hpp"

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui {

// The top panel "incoming-call": the caller, then Decline and Accept at the
// right edge. Nothing without a call.
void incoming_bar(app::App& app, app::Context& ctx, kit::PictureSource& pictures);

}  // namespace tarnwick::ui
