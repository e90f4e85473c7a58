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
    void ui(Shell& shell) override {
        auto t = std::chrono::duration<double>(shell.frame_time().time_since_epoch()).count();
        ui::draw_splash(t);
    }
};

}  // namespace

int run(const WindowOptions& options) {
    std::string error;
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
    log::init();
    return run(default_options());
}

}  // namespace tarnwick::lib
