// Calls: the frame step while a call is connected against an idle one (the
// ratio is reported as "ratio"), how soon a hang-up ends the call thread,
// and whether 200 calls in a row leave any thread behind.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "call/call_handle.hpp"
#include "call/engine/command_inbox.hpp"
#include "call/engine/session.hpp"
#include "base/log.hpp"
#include "still_window.hpp"

namespace {

using namespace tarnwick;
using Clock = std::chrono::steady_clock;

using bench::StillWindow;

// Thread ids of this process by name.
std::vector<std::string> tasks_named(const std::string& name) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string n;
        std::getline(comm, n);
        if (n == name) out.push_back(task.path().filename().string());
    }
    return out;
}

std::size_t thread_count() {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

// The engine's own life is measured here, not a media session's: each call
// serves its commands until hang-up.
boost::asio::awaitable<call::engine::SessionOutcome> until_hangup(call::engine::SessionInputs in) {
    auto executor = co_await boost::asio::this_coro::executor;
    call::engine::CommandInbox inbox(std::move(in.commands), net::Strand(executor), in.io);
    for (;;) {
        auto command = co_await inbox.next();
        if (!command || std::holds_alternative<call::engine::EngineCommand::Hangup>(command->kind)) break;
    }
    co_return std::nullopt;
}
const auto replaced_session = call::engine::use_session(&until_hangup);

call::CallHandle start_call(const std::string& id) {
    return call::CallHandle::start(call::Role::Caller, {call::IceServer{{"stun:127.0.0.1:3478"}, {}, {}}}, [] {}, id,
                                   [](const std::string&, const nlohmann::json&) {});
}

// The call thread of the newest call, once it runs.
std::string wait_call_thread(const std::vector<std::string>& before) {
    for (;;) {
        for (const auto& tid : tasks_named("tarnwick-call"))
            if (std::find(before.begin(), before.end(), tid) == before.end()) return tid;
        std::this_thread::yield();
    }
}

void quiet() { log::get("call")->set_level(spdlog::level::warn); }

app::App& connected(app::App& a) {
    a.my_id = "db-1";
    a.conn = app::ConnState::Connected;
    a.permission_asked = true;
    a.active_sent = true;
    return a;
}

// One frame step with a connected call whose engine runs, against the same
// step with no call; both timed in the same run.
void FrameDuringCall(benchmark::State& state) {
    quiet();
    StillWindow window;
    app::App idle;
    connected(idle);
    app::App busy;
    connected(busy);
    app::CallState c;
    c.call_id = "c-bench";
    c.outgoing = true;
    c.accepted = true;
    c.phase = 3;
    c.handle.emplace(start_call(c.call_id));
    busy.call = std::move(c);
    Clock::duration idle_time{}, call_time{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        idle.logic(window);
        auto t1 = Clock::now();
        busy.logic(window);
        auto t2 = Clock::now();
        idle_time += t1 - t0;
        call_time += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["idle_ns"] = std::chrono::duration<double, std::nano>(idle_time).count() / n;
    state.counters["call_ns"] = std::chrono::duration<double, std::nano>(call_time).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(call_time).count() /
                              std::chrono::duration<double>(idle_time).count();
}
BENCHMARK(FrameDuringCall)->UseManualTime();

// From dropping the handle to the end of the call thread.
void HangupEndsTheCallThread(benchmark::State& state) {
    quiet();
    double worst = 0;
    int i = 0;
    for (auto _ : state) {
        auto before = tasks_named("tarnwick-call");
        std::optional<call::CallHandle> handle = start_call("c-" + std::to_string(i++));
        std::string tid = wait_call_thread(before);
        auto gone = std::filesystem::path("/proc/self/task") / tid;
        auto t0 = Clock::now();
        handle.reset();
        while (std::filesystem::exists(gone)) std::this_thread::yield();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(HangupEndsTheCallThread)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// 200 calls started and hung up one after another; the threads left over
// once the last call thread is gone (bounded wait).
void TwoHundredCallsLeaveNoThread(benchmark::State& state) {
    quiet();
    double left = 0;
    for (auto _ : state) {
        auto baseline = thread_count();
        for (int i = 0; i < 200; ++i) {
            auto before = tasks_named("tarnwick-call");
            std::optional<call::CallHandle> handle = start_call("c-row-" + std::to_string(i));
            std::string tid = wait_call_thread(before);
            handle.reset();
            auto gone = std::filesystem::path("/proc/self/task") / tid;
            while (std::filesystem::exists(gone)) std::this_thread::yield();
        }
        auto until = Clock::now() + std::chrono::seconds(5);
        while (thread_count() > baseline && Clock::now() < until) std::this_thread::yield();
        left = static_cast<double>(thread_count()) - static_cast<double>(baseline);
    }
    state.counters["threads_left"] = left;
}
BENCHMARK(TwoHundredCallsLeaveNoThread)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
