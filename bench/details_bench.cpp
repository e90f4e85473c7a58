// What a frame of an open room with the members section open costs in
// process CPU (software GL under Xvfb counts too) with 1,000 members against
// 20. The rooms take turns in blocks of frames in one window, so both are
// measured in the same run; the counter gives the ratio. Needs DISPLAY (e.g.
// Xvfb) and, for software GL, LIBGL_ALWAYS_SOFTWARE=1.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <imgui.h>

#include <ctime>

#include "app/app.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"

namespace {

using namespace tarnwick;

std::vector<protocol::MemberInfo> members(int n) {
    std::vector<protocol::MemberInfo> out;
    for (int i = 0; i < n; ++i) {
        protocol::MemberInfo m;
        m.id = i + 1;
        m.name = fmt::format("Member {:04}", (i * 7919) % n);
        m.username = fmt::format("member{}", i);
        m.online = i % 3 == 0;
        if (i % 50 == 0) m.role = "admin";
        out.push_back(std::move(m));
    }
    return out;
}

struct PaneFrame final : shell::Application {
    app::App state;
    shell::WindowContext ctx;
    explicit PaneFrame(shell::Shell& shell) : ctx(shell) {
        state.token = "t";
        state.me = protocol::UserInfo{};
        state.me->name = "Ada Lovelace";
        state.me->username = "ada";
        state.my_id = "db-1";
        state.conn = app::ConnState::Connected;
        protocol::RoomInfo room;
        room.id = 1;
        room.name = "General";
        room.owner_id = 1;
        state.rooms.push_back(room);
        state.view = app::View::room_of(1);
        state.details_open = true;
    }
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override { ui::draw(state, ctx); }
};

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double frame_cpu(shell::Shell& shell, PaneFrame& pane) {
    const double start = cpu_seconds();
    shell.frame(pane, /*present=*/false);
    glFinish();
    return cpu_seconds() - start;
}

void DetailsPaneByMembers(benchmark::State& state) {
    std::string error;
    shell::WindowOptions options = shell::default_options();  // 1180 x 780
    options.visible = false;
    auto shell = shell::Shell::open(options, error);
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    theme::apply();
    PaneFrame pane(*shell);
    constexpr int k_block = 40;
    double cost[2] = {0, 0};
    long frames = 0;
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            pane.state.members = members(which == 0 ? 20 : 1000);
            for (int i = 0; i < 6; ++i) frame_cpu(*shell, pane);
            for (int i = 0; i < k_block; ++i) cost[which] += frame_cpu(*shell, pane);
        }
        frames += k_block;
    }
    const double n = static_cast<double>(frames);
    state.counters["members_20_ms"] = cost[0] / n * 1e3;
    state.counters["members_1000_ms"] = cost[1] / n * 1e3;
    state.counters["ratio"] = cost[1] / cost[0];
}
BENCHMARK(DetailsPaneByMembers)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
