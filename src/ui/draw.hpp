// The screen router: draws the whole window for a frame from the application
// state. Until the real screens exist it shows the splash while the stored
// session is checked, a plain sign-in card, a signed-in placeholder, and the
// notice line over all of them. Reads the state; changes only form fields.
#pragma once

namespace tarnwick::app {
struct App;
class Context;
}

namespace tarnwick::ui {

// Which screen the state calls for.
enum class Screen { Splash, SignIn, SignedIn };
Screen screen_for(const app::App& app);
const char* screen_name(Screen s);

// Draws inside the current Dear ImGui frame, over the main viewport's work
// area, after the frame step (App::logic) has run with the same context.
void draw(app::App& app, app::Context& ctx);

}  // namespace tarnwick::ui
