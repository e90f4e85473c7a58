// The account's own pushes: a theme chosen on another device, the deletion
// of the account, and the answer to the keep-alive.
#include "app/server_reactions.hpp"

namespace tarnwick::app {

void react(App& app, Context& ctx, const SM::ThemeChanged& m) { app.adopt_theme(ctx, m.theme); }

void react(App& app, Context& ctx, const SM::AccountDeleted&) {
    app.sign_out();
    app.notice(ctx, "This account was deleted.", true);
}

void react(App& app, Context& ctx, const SM::Pong&) { app.connected_at = ctx.now(); }

}  // namespace tarnwick::app
