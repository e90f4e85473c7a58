// How soon a change to a task list made by one client shows at another: two
// real clients (the real-window rig, a private X server, software GL) in
// one room against the local service on loopback. Ada ticks a task on and
// off; each run is the time from Ada's action to the frame in which Brook's
// conversation card shows the new count. Counters: the median and the worst
// run, and what each change cost Brook's process and Brook's main thread in
// CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "support/idle.hpp"
#include "support/rig.hpp"

namespace {

using namespace tarnwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada", "members": ["brook"]}],
  "messages": [{"room": 1, "from": "brook", "id": "m-hello", "ts": "2026-12-20T09:00:00Z", "text": "Hello"}],
  "task_lists": [{"room": 1, "by": "ada", "title": "Weekend trip", "created_at": "2026-12-20T09:10:00Z",
                  "items": [{"text": "Pack the tent"}, {"text": "Buy food"}, {"text": "Book the ferry"}]}]
})";

void TaskChangeSeenByTheOtherClient(benchmark::State& state) {
    test::RigWorld world(k_seed);
    if (!world.error.empty()) return state.SkipWithError(world.error.c_str());
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    auto brook = world.signed_in("brook", "brook", "secret-brook");
    if (!ada || !brook) return state.SkipWithError("a client did not start");
    for (auto* c : {ada.get(), brook.get()})
        if (!c->open_room(1) || !c->wait("0/3", 15s)) return state.SkipWithError("the card did not show");
    int task = 0;
    world.service->with_model([&](local_service::Model& m) { task = m.task_lists.at(0).items.at(0).id; });
    const pid_t pid = brook->process().pid();
    const std::string process_stat = "/proc/" + std::to_string(pid) + "/stat";
    const std::string main_stat = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";

    std::vector<double> took;
    double process_cpu = 0, main_cpu = 0;
    bool done = false;
    for (auto _ : state) {
        const std::string want = done ? "0/3" : "1/3";
        const double p0 = test::cpu_seconds(process_stat), m0 = test::cpu_seconds(main_stat);
        const auto start = Clock::now();
        if (!ada->ok("task toggle " + std::to_string(task)) || !brook->wait(want, 10s))
            return state.SkipWithError("the change did not show at the other client");
        took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        state.SetIterationTime(took.back() / 1000);
        process_cpu += test::cpu_seconds(process_stat) - p0;
        main_cpu += test::cpu_seconds(main_stat) - m0;
        done = !done;
        // Ada's own card follows before the next change, so each run starts settled.
        if (!ada->wait(want, 10s)) return state.SkipWithError("the change did not show at its own client");
    }
    std::sort(took.begin(), took.end());
    state.counters["median_ms"] = took[took.size() / 2];
    state.counters["worst_ms"] = took.back();
    state.counters["brook_process_cpu_ms"] = process_cpu / static_cast<double>(took.size()) * 1e3;
    state.counters["brook_main_thread_cpu_ms"] = main_cpu / static_cast<double>(took.size()) * 1e3;
}
BENCHMARK(TaskChangeSeenByTheOtherClient)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
