/*
 * Starts the program and ties the application state to the window loop. program_main prepares the
 * process and claims the single instance, then run opens the window and hands the claim to a
 * StateApp. The shell's loop calls its logic in each turn and its ui in turns that draw, both with
 * the same WindowContext.
 */
#include "shell/run.hpp"

#include "base/lazy/vips_start.hpp"

#include "app/app.hpp"
#include "base/log.hpp"
#include "base/pixel_store.hpp"
#include "platform/folders.hpp"
#include "platform/gl_cache.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "platform/appearance.hpp"
#include "base/repaint.hpp"
#include "ui/draw.hpp"

namespace tarnwick::shell {
namespace {

// The window loop's application: the state's frame step, then the screens
// drawing the state with the same context.
class StateApp final : public Application {
public:
    using Hook = std::function<void(const app::App&, Shell&)>;
    StateApp(Shell& shell, single::Instance instance, Hook after, Hook after_step)
        : ctx_(shell), after_(std::move(after)), after_step_(std::move(after_step)) {
        // A changed colour scheme brings no window event, so a frame is requested to wake the
        // sleeping loop.
        platform::watch_color_scheme([] { repaint::request(); });
        app_ = app::App::create(ctx_, std::move(instance));
    }
    void logic(Shell& shell) override {
        app_->logic(ctx_);
        if (after_step_) after_step_(*app_, shell);
    }
    void ui(Shell& shell) override {
        ui::draw(*app_, ctx_);
        if (after_) after_(*app_, shell);
    }

private:
    // app_ is created with ctx_ and declared after it, so it is destroyed first.
    WindowContext ctx_;
    Hook after_;
    Hook after_step_;
    std::unique_ptr<app::App> app_;
};

}  // namespace

int run(const StartOptions& options, single::Instance instance) {
    std::string error;
    auto shell = Shell::open(options.window, error);
    if (!shell) {
        log::get("")->error("{}", error);
        return 1;
    }
    // Declared after the shell, so the application state is gone before the window and its GL
    // context are destroyed.
    StateApp app(*shell, std::move(instance), options.after_frame, options.after_step);
    log::get("")->debug("start-up: state made");
    return shell->run(app);
}

void keep_pictures_between_starts() {
    // Without a cache folder nothing is set up here, and the start goes on.
    if (auto cache = platform::cache_home()) pixel_store::use_folder(*cache / "tarnwick" / "pictures");
}

int program_main(const StartOptions& options) {
    lazy::leave_out_vips_modules();
    log::init();
    log::get("")->debug("start-up: program entered");
    // Before any thread reads the environment and before the GL context.
    if (auto why = platform::switch_off_gl_cache_if_unwritable()) log::get("")->warn("shader cache off: {}", *why);
    keep_pictures_between_starts();
    // Claimed before any window is opened, so a second start ends here without showing one.
    auto instance = single::claim(options.instance);
    if (!instance) return 0;  // the running instance shows its window
    log::get("")->debug("start-up: single instance claimed");
    return run(options, std::move(*instance));
}

}  // namespace tarnwick::shell
