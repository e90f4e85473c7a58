// What a frame of an open room with the members section open costs in
// process CPU (software GL under Xvfb counts too) with 1,000 members against
// 20. The rooms take turns in blocks of frames in one window, so both are
// measured in the same run; the counter gives the ratio. Needs DISPLAY (e.g.
// Xvfb) and, for software GL, LIBGL_ALWAYS_SOFTWARE=1.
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
    double cost[2] = {0, 0};
    long frames = 0;
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            pane.state.members = members(which == 0 ? 20 : 1000);
            for (int i = 0; i < 6; ++i) bench::frame_cpu(*shell, pane);
            for (int i = 0; i < k_block; ++i) cost[which] += bench::frame_cpu(*shell, pane);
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
