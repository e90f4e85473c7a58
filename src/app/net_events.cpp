// Network events as they reach the state once per frame, in arrival order.
// The sign-in outcomes end the start-up splash; a pushed live message goes on
// to the server-message handler.
#include "app/app.hpp"
#include "config/token_store.hpp"
#include "lib/log.hpp"

namespace tarnwick::app {
namespace {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

void App::handle_net(Context& ctx) {
    for (auto& event : net.poll()) handle_event(ctx, std::move(event));
}

void App::handle_event(Context& ctx, net::NetEvent event) {
    std::visit(Overload{
                   [&](net::NetEvent::LoggedIn& e) { signed_in(ctx, std::move(e)); },
                   [&](net::NetEvent::LoginFailed& e) {
                       auth_busy = false;
                       restoring = false;
                       auth_error = std::move(e.message);
                   },
                   [&](net::NetEvent::SessionExpired&) {
                       auth_busy = false;
                       restoring = false;
                       // The keychain may block: off the main thread.
                       token_writer().clear();
                   },
                   [&](net::NetEvent::ServerPush& e) {
                       if (e.message) handle_server(ctx, *e.message);
                   },
                   [](auto&) {},
               },
               event.kind);
}

void App::signed_in(Context&, net::NetEvent::LoggedIn e) {
    auth_busy = false;
    signup_mode = false;
    restoring = false;
    auth_error.reset();
    if (!e.base.empty()) config.base_url = e.base;
    my_id = "db-" + std::to_string(e.user.id);
    log::get("app")->info("signed in as {}", my_id);
    std::string name = e.user.name;
    me = std::move(e.user);
    token = std::move(e.token);
    net.send(net::NetCommand{net::NetCommand::Connect{std::move(name)}});
}

void App::handle_server(Context&, const protocol::ServerMessage&) {}

config::token_store::Writer& App::token_writer() {
    if (!token_saver) token_saver = std::make_unique<config::token_store::Writer>();
    return *token_saver;
}

}  // namespace tarnwick::app
