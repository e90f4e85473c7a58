// What a frame of an open room costs in process CPU (software GL under Xvfb
// counts too) and on the main thread with 10,000 lines against 20 lines, at rest and while the
// wheel scrolls the list, with reactions and pictures in the rows; and a
// frame with the emoji picker open over a full catalogue against one with
// it closed. The rooms take turns in blocks of frames in one
// window, so both are measured in the same run; the counters give the
// ratios. Needs DISPLAY (e.g. Xvfb) and, for software GL,
// LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <imgui.h>

#include "bench_window.hpp"
#include "room_lines.hpp"

namespace {

using namespace tarnwick;

// One frame's CPU; `wheel` notches go to the middle of the list first.
bench::Cost frame_cost(shell::Shell& shell, bench::SignedInFrame& room, float wheel) {
    if (wheel != 0) {
        ImGui::GetIO().AddMousePosEvent(590, 300);
        ImGui::GetIO().AddMouseWheelEvent(0, wheel);
    }
    return bench::frame_cost(shell, room);
}

// Opens a room of `n` lines at its end and lets it settle.
void open_room(shell::Shell& shell, bench::SignedInFrame& room, int n) {
    room.state.room_msgs = bench::room_lines(n, true);
    room.state.jump_bottom = true;
    room.state.at_bottom = true;
    room.state.settle_frames = 3;
    for (int i = 0; i < 8; ++i) frame_cost(shell, room, 0);
}

void RoomFrameByLength(benchmark::State& state) {
    std::string error;
    shell::Shell* shell = bench::window(error);
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::SignedInFrame room(*shell);
    room.open_general();
    constexpr int k_block = 24;
    bench::Cost rest[2], scroll[2];
    long frames = 0;
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            open_room(*shell, room, which == 0 ? 20 : 10000);
            for (int i = 0; i < k_block; ++i) rest[which] += frame_cost(*shell, room, 0);
            // Up and back down again, a notch a frame.
            for (int i = 0; i < k_block; ++i) scroll[which] += frame_cost(*shell, room, i < k_block / 2 ? 1.f : -1.f);
        }
        frames += k_block;
    }
    const double n = static_cast<double>(frames);
    // Process CPU is mostly the software rasteriser, the same for both rooms;
    // the main thread's shows the work that grows with the room.
    auto report = [&](const std::string& prefix, double bench::Cost::*part) {
        for (const auto& [name, cost] : {std::pair{"rest", rest}, std::pair{"scroll", scroll}}) {
            state.counters[prefix + name + "_20_ms"] = cost[0].*part / n * 1e3;
            state.counters[prefix + name + "_10k_ms"] = cost[1].*part / n * 1e3;
            state.counters[prefix + name + "_ratio"] = cost[1].*part / cost[0].*part;
        }
    };
    report("", &bench::Cost::process);
    report("main_", &bench::Cost::main);
}
BENCHMARK(RoomFrameByLength)->Unit(benchmark::kMillisecond)->Iterations(10);

// A catalogue of the service's size: nine groups, 1,800 emoji.
std::shared_ptr<const protocol::EmojiData> full_catalogue() {
    auto data = std::make_shared<protocol::EmojiData>();
    for (int g = 0; g < 9; ++g) data->groups.push_back(fmt::format("Group {}", g));
    for (int i = 0; i < 1800; ++i) {
        protocol::EmojiEntry e;
        e.c = i % 2 ? "\xF0\x9F\x98\x80" : "\xF0\x9F\x90\xB6";
        e.n = fmt::format("emoji number {}", i);
        e.w = {"word", fmt::format("k{}", i)};
        e.g = static_cast<std::uint64_t>(i / 200);
        data->emoji.push_back(std::move(e));
    }
    return data;
}

void RoomFramePickerOpenOrClosed(benchmark::State& state) {
    std::string error;
    shell::Shell* shell = bench::window(error);
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::SignedInFrame room(*shell);
    room.open_general();
    room.state.emoji = full_catalogue();
    room.state.config.recent_emoji = {"\xF0\x9F\x91\x8D", "\xF0\x9F\x94\xA5"};
    room.state.emoji_anchor = app::Rect{600, 700, 638, 738};
    open_room(*shell, room, 200);
    constexpr int k_block = 24;
    double open = 0, closed = 0;
    long frames = 0;
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            room.state.emoji_open = which == 1;
            for (int i = 0; i < 4; ++i) frame_cost(*shell, room, 0);
            double& sum = which == 1 ? open : closed;
            for (int i = 0; i < k_block; ++i) sum += frame_cost(*shell, room, 0).process;
        }
        frames += k_block;
    }
    const double n = static_cast<double>(frames);
    state.counters["closed_ms"] = closed / n * 1e3;
    state.counters["open_ms"] = open / n * 1e3;
    state.counters["open_ratio"] = open / closed;
}
BENCHMARK(RoomFramePickerOpenOrClosed)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
