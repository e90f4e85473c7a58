// The screen router: every frame it draws the one screen the application
// state calls for, and the overlays that belong to no screen (the toast,
// the e-mail reminder bar and the file-drop hint). It keeps nothing between
// frames but `App::narrow` and the toast's expiry, both in the state.
#pragma once

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui {

// Which screen the state calls for, in the router's order of precedence.
enum class Screen { Splash, SignIn, SignUp, Reset, PickUsername, Call, Settings, Admin, Home, Conversation };
Screen screen_for(const app::App& app);
const char* screen_name(Screen s);

// The phone layout below this window width, in points (exactly 640 is wide).
inline constexpr float k_phone_below = 640;

// Draws the whole window inside the current Dear ImGui frame, after the
// application's frame step; `ctx` carries what the actions need.
void draw(app::App& app, app::Context& ctx);

}  // namespace tarnwick::ui
