// A window test's application: every frame draws `state` through the screen
// router, with the real window as its context.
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

}  // namespace tarnwick::test
