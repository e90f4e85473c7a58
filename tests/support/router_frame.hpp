// A window test's application: every frame draws `state` through the screen
// router, with the real window as its context; and the signed-in state the
// screenshots start from.
#pragma once
#include "app/app.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "ui/draw.hpp"

namespace tarnwick::test {

struct RouterFrame final : shell::Application {
    app::App& state;
    shell::WindowContext ctx;
    RouterFrame(app::App& s, shell::Shell& shell) : state(s), ctx(shell) {}
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override { ui::draw(state, ctx); }
};

// Ada Lovelace (db-1) signed in, connected since now.
inline void sign_in_ada(app::App& s) {
    s.token = "t";
    s.me = protocol::UserInfo{};
    s.me->name = "Ada Lovelace";
    s.me->username = "ada";
    s.my_id = "db-1";
    s.conn = app::ConnState::Connected;
    s.connected_at = app::Clock::now();
}

}  // namespace tarnwick::test
