// App::handle_server: where every pushed live message of the service enters
// the state. Each kind goes to the handler of its topic; kinds without one
// yet are dropped.
#include <variant>

#include "app/app.hpp"
#include "app/server_reactions.hpp"

namespace tarnwick::app {

namespace {

struct ServerReactor {
    App& app;
    Context& ctx;

    template <class K>
    void operator()(const K& kind) {
        if constexpr (requires { react(app, ctx, kind); }) react(app, ctx, kind);
    }
};

}  // namespace

void App::handle_server(Context& ctx, const protocol::ServerMessage& message) {
    std::visit(ServerReactor{*this, ctx}, message.kind);
}

}  // namespace tarnwick::app
