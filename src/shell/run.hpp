// The program's entry: logging, the single-instance claim, then the window
// loop with the application state.
#pragma once
#include <functional>

#include "shell/options.hpp"
#include "single/instance.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::shell {

class Shell;

// What a start may change; the program itself uses the defaults. Test
// programs pick the port and watch the frames.
struct StartOptions {
    WindowOptions window = default_options();
    single::Options instance;
    // Called after every frame on the main thread.
    std::function<void(const app::App&, Shell&)> after_frame;
    // Called after every frame step, also in the turns that draw nothing
    // (a hidden window's).
    std::function<void(const app::App&, Shell&)> after_step;
};

// Runs the window loop until the window closes; the exit status.
int run(const StartOptions& options, single::Instance instance);

// The icons and the tray's picture are kept in the user's cache folder, so
// later starts draw the first screen without the picture library.
void keep_pictures_between_starts();

// Logging, the single-instance claim, then run(). Status 0 also when another
// instance was found and told to show itself.
int program_main(const StartOptions& options = {});

}  // namespace tarnwick::shell
