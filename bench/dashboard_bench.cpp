// What a frame of the dashboard costs with long lists against short ones,
// in a real window (software GL under Xvfb counts too): 500 rooms and 200
// conversations against 20 of each, the same frame otherwise. Each
// iteration draws one frame of each; the ratio counter is the target
// (at most 1.2): only the visible rows may cost anything.
// Needs DISPLAY (e.g. Xvfb) and, for software GL, LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <utility>
#include <vector>

#include "bench_window.hpp"

namespace {

using namespace tarnwick;

struct Lists {
    std::vector<protocol::RoomInfo> rooms;
    std::vector<app::Contact> contacts;
};

Lists make_lists(int rooms, int conversations) {
    Lists state;
    for (int i = 0; i < rooms; ++i) {
        protocol::RoomInfo r;
        r.id = i + 1;
        r.name = fmt::format("Room number {}", i + 1);
        r.last_activity = "2026-12-20T09:00:00Z";
        r.unread = i % 3 == 0;
        r.is_new = i % 7 == 0;
        state.rooms.push_back(std::move(r));
    }
    for (int i = 0; i < conversations; ++i) {
        app::Contact c;
        c.peer_id = fmt::format("db-{}", i + 10);
        c.name = fmt::format("Partner {}", i + 1);
        c.preview = "See you at the meeting tomorrow, bring the notes";
        c.last_ts = "2026-12-20T09:00:00Z";
        c.unread = i % 4 == 0 ? 2 : 0;
        state.contacts.push_back(std::move(c));
    }
    return state;
}

// One frame drawn over `lists` (swapped in and out untimed).
double frame_seconds(shell::Shell& shell, bench::SignedInFrame& frame, Lists& lists) {
    std::swap(frame.state.rooms, lists.rooms);
    std::swap(frame.state.contacts, lists.contacts);
    const double seconds = bench::frame_wall(shell, frame);
    std::swap(frame.state.rooms, lists.rooms);
    std::swap(frame.state.contacts, lists.contacts);
    return seconds;
}

void DashboardFrameByListLength(benchmark::State& state) {
    std::string error;
    shell::Shell* shell = bench::window(error);  // 1180 x 780: two columns
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::SignedInFrame frame(*shell);
    Lists small = make_lists(20, 20), large = make_lists(500, 200);
    for (int i = 0; i < 5; ++i) {  // fonts, the layout cache, the backdrop picture
        frame_seconds(*shell, frame, small);
        frame_seconds(*shell, frame, large);
    }
    double short_lists = 0, long_lists = 0;
    for (auto _ : state) {
        short_lists += frame_seconds(*shell, frame, small);
        long_lists += frame_seconds(*shell, frame, large);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["short_ms"] = short_lists / n * 1e3;
    state.counters["long_ms"] = long_lists / n * 1e3;
    state.counters["ratio"] = long_lists / short_lists;
}
BENCHMARK(DashboardFrameByListLength)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
