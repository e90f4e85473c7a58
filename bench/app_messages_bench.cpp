// The cost of messages entering a loaded conversation: one pushed room
// message, one older page of 50 lines put before the loaded ones, and one
// page merged into a list kept across a reconnection. Loaded sizes vary to
// show that a push does not grow with them.
#include <benchmark/benchmark.h>

#include <string>

#include "app/app.hpp"
#include "app/lists.hpp"
#include "still_window.hpp"

namespace {

using namespace tarnwick;

using bench::StillWindow;


// Gives the same text, sender and time for a given i, so two calls with one i yield messages with
// equal ids; KeptListMerge builds its overlap from that.
app::Msg loaded_line(int i) {
    app::Msg m;
    m.id = "m-" + std::to_string(i);
    m.sender_id = "db-2";
    m.sender_name = "Brook Mendel";
    m.text = "A line of ordinary length that someone wrote in the room, number " + std::to_string(i);
    m.ts = "2026-12-20T09:00:00.123+00:00";
    m.day = "2026-12-20";
    m.time = "09:00";
    return m;
}

// The open room is 1 and its one listed user, db-2, is the sender of the loaded lines, while my_id
// is db-1, so they all come from someone else.
std::unique_ptr<app::App> room_with(int lines) {
    auto a = std::make_unique<app::App>();
    a->my_id = "db-1";
    a->view = app::View::room_of(1);
    a->room_users = {protocol::UserData{"db-2", "Brook Mendel", "member", {}, {}, {}}};
    // Room for 64 more lines, enough for one push or a page of 50 beyond the loaded ones.
    a->room_msgs.reserve(lines + 64);
    // Ids start at m-100000, clear of the older page's m-0 to m-49.
    for (int i = 0; i < lines; ++i) a->room_msgs.push_back(loaded_line(100000 + i));
    return a;
}

void UserChatPush(benchmark::State& state) {
    auto a = room_with(static_cast<int>(state.range(0)));
    StillWindow window;
    protocol::ServerMessage push{protocol::ServerMessage::UserChat{
        "db-2", "m-new", "A line of ordinary length that someone just wrote in the room", std::nullopt}};
    // The same push, id m-new, is handled on every pass, so it must be taken off again or the next
    // pass would find its id already loaded.
    for (auto _ : state) {
        a->handle_server(window, push);
        a->room_msgs.pop_back();  // keeps the loaded size; a pop is a few nanoseconds
    }
}
BENCHMARK(UserChatPush)->Arg(1000)->Arg(10000)->Arg(100000);

std::vector<protocol::ChatEntry> older_entries(int first, int count) {
    std::vector<protocol::ChatEntry> out;
    for (int i = first; i < first + count; ++i) {
        protocol::ChatEntry e;
        e.id = "m-" + std::to_string(i);
        e.ts = "2026-12-19T09:00:00.123+00:00";
        e.sender_id = "db-2";
        e.sender_name = "Brook Mendel";
        e.message = "An older line of ordinary length from the history, number " + std::to_string(i);
        out.push_back(std::move(e));
    }
    return out;
}

void OlderPageMerge(benchmark::State& state) {
    auto a = room_with(static_cast<int>(state.range(0)));
    const auto page = older_entries(0, 50);
    for (auto _ : state) {
        state.PauseTiming();
        a->room_more = true;
        // The handler takes the event as an rvalue, so each pass needs its own copy of the page,
        // made while the clock is stopped.
        net::NetEvent::OlderRoomHistory event{1, page, true};
        state.ResumeTiming();
        a->older_room_page(std::move(event));
        state.PauseTiming();
        // Takes the 50 lines off the front again; the number must match the page's size, or the
        // list drifts from pass to pass.
        a->room_msgs.erase(a->room_msgs.begin(), a->room_msgs.begin() + 50);
        state.ResumeTiming();
    }
}
BENCHMARK(OlderPageMerge)->Arg(10000)->Unit(benchmark::kMicrosecond);

void KeptListMerge(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto a = room_with(n);
    std::vector<app::Msg> page;
    // With n = 10000 this is m-109990 to m-110039: ten lines already loaded, then 40 new ones.
    for (int i = n - 10; i < n + 40; ++i) page.push_back(loaded_line(100000 + i));
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = page;
        state.ResumeTiming();
        auto back = app::merge_history(a->room_msgs, std::move(copy));
        benchmark::DoNotOptimize(back);
        state.PauseTiming();
        a->room_msgs.resize(n);
        state.ResumeTiming();
    }
}
BENCHMARK(KeptListMerge)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
