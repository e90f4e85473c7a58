// The account's own pushes: a theme chosen on another device, the deletion
// of the account, and the answer to the keep-alive.
#include "app/server_reactions.hpp"

namespace tarnwick::app::server {

void react(Scope& s, const M::ThemeChanged& m) { s.app.adopt_theme(s.ctx, m.theme); }

void react(Scope& s, const M::AccountDeleted&) {
    App& app = s.app;
    app.sign_out();
    app.notice(s.ctx, "This account was deleted.", true);
}

void react(Scope& s, const M::Pong&) {
    s.app.connected_at = s.ctx.now();
    s.ctx.sign_of_life(*s.app.connected_at);
}

}  // namespace tarnwick::app::server
