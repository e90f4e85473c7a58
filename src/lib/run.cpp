/*
 * Starts logging, opens the window and runs its loop with an application that draws the splash.
 */
#include "lib/run.hpp"

#include <imgui.h>

#include "lib/log.hpp"
#include "lib/shell.hpp"
#include "theme/theme.hpp"
#include "ui/splash.hpp"

namespace tarnwick::lib {
namespace {

// Until the application state exists the window shows the splash.
class SplashApp final : public Application {
public:
    void logic(Shell&) override {}
    void ui(Shell&) override { ui::draw_splash(); }
};

}  // namespace

int run(const WindowOptions& options) {
    std::string error;
    // A null shell means opening failed; the reason is logged and the exit status is 1.
    auto shell = Shell::open(options, error);
    if (!shell) {
        log::get("")->error("{}", error);
        return 1;
    }
    theme::apply();
    SplashApp app;
    return shell->run(app);
}

int program_main() {
    // Must come first, since run() may log an error.
    log::init();
    return run(default_options());
}

}  // namespace tarnwick::lib
