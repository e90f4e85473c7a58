// Building the application state in its fixed order, and the thread that
// loads the stored session token once.
#include <system_error>
#include <thread>

#include "app/app.hpp"
#include "call/audio/devices.hpp"
#include "call/audio/opener.hpp"
#include "call/ringer.hpp"
#include "config/token_store.hpp"
#include "base/log.hpp"
#include "config/autostart.hpp"
#include "base/thread_name.hpp"

namespace tarnwick::app {
namespace {

bool known_theme(std::string_view name) {
    return name == "light" || name == "paper" || name == "midnight" || name == "graphite" || name == "system";
}

// Starts "tarnwick-token"; nothing when the thread could not be started.
std::optional<Receiver<std::optional<std::string>>> start_token_loader(std::function<void()> repaint) {
    auto [tx, rx] = make_channel<std::optional<std::string>>();
    try {
        std::thread([tx = std::move(tx), repaint = std::move(repaint)]() mutable {
            name_this_thread("tarnwick-token");
            tx.send(config::token_store::load());  // a closed receiver drops it
            repaint();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return std::move(rx);
}

}  // namespace

std::unique_ptr<App> App::create(Context& ctx, single::Instance instance, Startup startup) {
    auto app = std::make_unique<App>();
    ctx.apply_theme();
    app->instance_rx = instance.listen(ctx.repainter());
    auto [activate_tx, activate_rx] = make_channel<notify::Activation>();
    app->activate_tx = std::move(activate_tx);
    app->activate_rx = std::move(activate_rx);
    app->config = config::Config::load();
    app->net = net::Net::start(ctx.repainter(), {}, ctx.waker());
    app->login_name = app->config.last_email;
    app->config.start_with_system = config::autostart_enabled();
    // Not written back: the file keeps its text until a setting changes.
    if (!known_theme(app->config.theme)) app->config.theme = "system";
    theme::set_choice(app->config.theme, ctx.system_mode());

    app->token_rx = start_token_loader(ctx.repainter());
    app->auth_busy = app->restoring = app->token_rx.has_value();
    app->theme = app->config.theme;
    app->decoder = Decoder::start(ctx.repainter());
    if (startup.make_tray) {
        app->tray_coming = startup.make_tray();
        app->take_tray();  // a host that answered at once
    }
    app->message_sound = [] { call::Ringer::blip(); };
    // Calls and their tones open the computer's default microphone and speaker.
    call::audio::use_opener(&call::audio::imp::open);
    call::Ringer::use_opener(&call::audio::imp::open);
    app->warm_sound = &call::audio::imp::warm_up;
    return app;
}

tray::Coming App::desktop_tray() { return tray::Tray::start(); }

}  // namespace tarnwick::app
