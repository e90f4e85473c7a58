// What a frame of an open room with the members section open costs with
// 1,000 members against 20: on the main thread (the pane's own work) beside
// the whole process (software GL under Xvfb counts too, and hides the
// pane's work behind the rasteriser's). The rooms take turns in blocks of
// frames in one window, so both are measured in the same run; the counters
// give the ratios. A block starts with the list just arrived (its rows are
// made), then frames with nothing changed. Needs DISPLAY (e.g. Xvfb) and,
// for software GL, LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench_window.hpp"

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

void DetailsPaneByMembers(benchmark::State& state) {
    std::string error;
    shell::Shell* shell = bench::window(error);  // 1180 x 780
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::SignedInFrame pane(*shell);
    pane.open_general();
    pane.state.rooms[0].owner_id = 1;
    pane.state.details_open = true;
    constexpr int k_block = 40;
    bench::Cost cost[2];
    long frames = 0;
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            pane.state.members = members(which == 0 ? 20 : 1000);
            for (int i = 0; i < 6; ++i) bench::frame_cost(*shell, pane);
            for (int i = 0; i < k_block; ++i) cost[which] += bench::frame_cost(*shell, pane);
        }
        frames += k_block;
    }
    const double n = static_cast<double>(frames);
    state.counters["members_20_main_ms"] = cost[0].main / n * 1e3;
    state.counters["members_1000_main_ms"] = cost[1].main / n * 1e3;
    state.counters["main_ratio"] = cost[1].main / cost[0].main;
    state.counters["members_20_process_ms"] = cost[0].process / n * 1e3;
    state.counters["members_1000_process_ms"] = cost[1].process / n * 1e3;
    state.counters["process_ratio"] = cost[1].process / cost[0].process;
}
BENCHMARK(DetailsPaneByMembers)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
