// What a frame of an open room costs with the task pane open on 50 lists of
// 20 tasks against the same room without the pane, in main-thread CPU time
// and in process CPU time (software GL under Xvfb counts there), in an empty
// room and in one with 200 lines; and against the pane with one short list,
// which shows that lists out of view cost nothing. The scenes take turns in
// blocks of frames in one window; the counters give the ratios. Needs DISPLAY (e.g. Xvfb) and, for software GL,
// LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench_window.hpp"
#include "ui/tasks/pane_picture.hpp"
#include "support/task_lists.hpp"

namespace {

using namespace tarnwick;

inline double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<app::Msg> lines(int n) {
    std::vector<app::Msg> out;
    for (int i = 0; i < n; ++i) {
        app::Msg m;
        m.id = fmt::format("m-{}", i);
        m.mine = i % 4 == 0;
        m.sender_id = m.mine ? "db-1" : "db-2";
        m.sender_name = m.mine ? "Ada Lovelace" : "Brook Mendel";
        m.text = fmt::format("Line {} of the room, about the spring release and who does what", i);
        m.day = "2024-03-05";
        m.time = "10:00";
        out.push_back(std::move(m));
    }
    return out;
}

// Frames of the room with the pane closed, with one short list open, and
// with 50 lists of 20 open, taking turns in blocks; `messages` lines in the
// room's conversation.
void TaskPaneOpenAgainstClosed(benchmark::State& state) {
    std::string error;
    shell::Shell* shell = bench::window(error);  // 1180 x 780
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::SignedInFrame pane(*shell);
    pane.open_general();
    pane.state.room_msgs = lines(static_cast<int>(state.range(0)));
    pane.state.tasks.reset_for(1);
    const std::vector<protocol::TaskList> many = test::spring_release_lists(50, 20, 1000);
    const std::vector<protocol::TaskList> few = test::spring_release_lists(1, 3, 1000);
    constexpr int k_block = 40;
    double main[3] = {0, 0, 0}, process[3] = {0, 0, 0};
    long frames = 0;
    const long reused_before = tasks::pane_picture_counts().reused;
    for (auto _ : state) {
        for (int which = 0; which < 3; ++which) {
            pane.state.tasks_open = which > 0;
            pane.state.tasks.loaded(1, which == 1 ? few : many);
            for (int i = 0; i < 6; ++i) bench::frame_cpu(*shell, pane);
            for (int i = 0; i < k_block; ++i) {
                const double t0 = thread_cpu_seconds();
                process[which] += bench::frame_cpu(*shell, pane);
                main[which] += thread_cpu_seconds() - t0;
            }
        }
        frames += k_block;
    }
    const double n = static_cast<double>(frames);
    state.counters["closed_main_ms"] = main[0] / n * 1e3;
    state.counters["short_main_ms"] = main[1] / n * 1e3;
    state.counters["many_main_ms"] = main[2] / n * 1e3;
    state.counters["closed_process_ms"] = process[0] / n * 1e3;
    state.counters["many_process_ms"] = process[2] / n * 1e3;
    state.counters["main_ratio"] = main[2] / main[0];
    state.counters["process_ratio"] = process[2] / process[0];
    state.counters["many_to_short_main"] = main[2] / main[1];
    // Frames of the open pane (both scenes) that put its last picture back.
    state.counters["reused_share"] =
        static_cast<double>(tasks::pane_picture_counts().reused - reused_before) / (2.0 * (n + 6.0 * state.iterations()));
}
BENCHMARK(TaskPaneOpenAgainstClosed)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
