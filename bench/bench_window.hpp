// What the window benchmarks share: the program's one hidden window, a
// signed-in state drawn by the screen router, and what one frame costs.
// Needs DISPLAY (e.g. Xvfb) and, for software GL, LIBGL_ALWAYS_SOFTWARE=1.
#pragma once
#include <GL/gl.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "icons/texture_cache.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"

namespace tarnwick::bench {

// Opened hidden on the first call with `options`, then kept: the icon and
// picture textures the kit keeps belong to the GL context they were made in.
// Null, with `error`, when no window can be opened.
inline shell::Shell* window(std::string& error, shell::WindowOptions options = shell::default_options()) {
    // The icon cache first, so that it is destroyed after the window, whose
    // end empties it (else the program hangs at exit).
    icons::texture_cache();
    static std::unique_ptr<shell::Shell> shell = [&] {
        options.visible = false;
        auto opened = shell::Shell::open(options, error);
        if (opened) theme::apply();
        return opened;
    }();
    return shell.get();
}

// Ada (db-1) signed in and connected; the frame draws whatever screen the
// state asks for.
struct SignedInFrame final : shell::Application {
    app::App state;
    shell::WindowContext ctx;
    explicit SignedInFrame(shell::Shell& shell) : ctx(shell) {
        state.token = "bench";
        state.me = protocol::UserInfo{};
        state.me->name = "Ada Lovelace";
        state.me->username = "ada";
        state.my_id = "db-1";
        state.conn = app::ConnState::Connected;
    }
    // The room "General" (id 1), open.
    void open_general() {
        protocol::RoomInfo room;
        room.id = 1;
        room.name = "General";
        state.rooms.push_back(room);
        state.view = app::View::room_of(1);
    }
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override { ui::draw(state, ctx); }
};

inline double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One frame drawn and finished by GL, in process CPU seconds (the software
// renderer's threads count too).
inline double frame_cpu(shell::Shell& shell, shell::Application& app) {
    const double start = cpu_seconds();
    shell.frame(app, /*present=*/false);
    glFinish();
    return cpu_seconds() - start;
}

inline double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A frame's CPU on the main thread (the program's own work, and what of GL's
// runs there) beside the whole process's (the rasteriser's threads too).
struct Cost {
    double main = 0, process = 0;
    Cost& operator+=(const Cost& o) {
        main += o.main;
        process += o.process;
        return *this;
    }
};

inline Cost frame_cost(shell::Shell& shell, shell::Application& app) {
    const double t0 = thread_seconds(), p0 = cpu_seconds();
    shell.frame(app, /*present=*/false);
    glFinish();
    return {thread_seconds() - t0, cpu_seconds() - p0};
}

// The same in wall-clock seconds.
inline double frame_wall(shell::Shell& shell, shell::Application& app) {
    const auto start = std::chrono::steady_clock::now();
    shell.frame(app, /*present=*/false);
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tarnwick::bench
