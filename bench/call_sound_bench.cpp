// Two client processes in a real call through the local service, each on the
// tests' private sound server with a null sink per device, chosen by its
// environment; every call is the first of its processes.
//
// - Ringback: from placing the call to the ringback's first sound at the
//   caller's speaker (and the ring's at the callee's).
// - CPU while ringing, and while connected, per client in per cent of one
//   core: the whole process, its main thread (here a frame loop without a
//   window) and the rest (network, call engine, audio), beside the same
//   figures signed in and idle.
// - Mouth to ear: bursts, one a second, are played into each client's
//   microphone sink; the delay is from a burst's onset there (heard on that
//   sink's monitor) to its onset at the other client's speaker sink monitor,
//   both heard by this process the same way. Each burst is one second of the
//   call; the median and the worst each way over every call.
// - Mouth to ear after recoveries, in a network of its own: every second of a
//   call whose devices took 1.5 s to open (the sound server hung from the
//   answer on), and every second after a restart of the connection (media
//   lost on an intact path until the caller restarts).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "own_network.hpp"
#include "seed.hpp"
#include "service.hpp"
#include "support/call_seed.hpp"
#include "support/child_process.hpp"
#include "support/scratch_dir.hpp"
#include "support/sound_server.hpp"

namespace {

using namespace tarnwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double k_ada_hz = 1000, k_brook_hz = 1500;
constexpr double k_ringback_hz = 425, k_ring_hz = 659;
constexpr int k_bursts = 10;
// One burst a second: a delay of up to a second is never taken for a short
// one after the burst before.
constexpr int k_period_ms = 1000;
constexpr auto k_cpu_window = 4s;

// The sound server with this process's mouths and ears on it.
struct Rig {
    std::unique_ptr<test::SoundServer> server;
    std::unique_ptr<test::ToneEar> ada_mouth, brook_mouth, at_ada, at_brook, ringback, ring;
    std::vector<std::unique_ptr<test::TonePlayer>> players;
    std::string why;

    bool start() {
        server = test::SoundServer::start({"ada-mic", "ada-speaker", "brook-mic", "brook-speaker"}, why);
        if (!server) return false;
        auto ear = [&](const std::string& source, double hz, std::unique_ptr<test::ToneEar>& into) {
            auto opened = server->ear_on(source, hz);
            if (!opened) why = opened.error();
            else into = std::move(*opened);
            return bool(opened);
        };
        auto play = [&](const std::string& sink, double hz) {
            auto opened = server->play_into(sink, {hz, 8000, 200, k_period_ms});
            if (!opened) why = opened.error();
            else players.push_back(std::move(*opened));
            return bool(opened);
        };
        return ear("ada-mic.monitor", k_ada_hz, ada_mouth) && ear("brook-mic.monitor", k_brook_hz, brook_mouth) &&
               ear("ada-speaker.monitor", k_brook_hz, at_ada) && ear("brook-speaker.monitor", k_ada_hz, at_brook) &&
               ear("ada-speaker.monitor", k_ringback_hz, ringback) && ear("brook-speaker.monitor", k_ring_hz, ring) &&
               play("ada-mic", k_ada_hz) && play("brook-mic", k_brook_hz);
    }
};

std::map<std::string, std::string> environment(const test::SoundServer& server, const std::string& who,
                                               const test::ScratchDir& home) {
    auto env = test::this_environment();
    env["XDG_CONFIG_HOME"] = (home.path / who).string();
    for (const auto& [name, value] : server.client_env(who + "-speaker", who + "-mic.monitor")) env[name] = value;
    return env;
}

// CPU seconds of a process, or of one of its threads, from /proc.
double cpu_of(const std::string& stat_path) {
    std::ifstream in(stat_path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

struct Cpu {
    double process = 0, main = 0;
};
Cpu cpu_now(pid_t pid) {
    const std::string at = "/proc/" + std::to_string(pid);
    return {cpu_of(at + "/stat"), cpu_of(at + "/task/" + std::to_string(pid) + "/stat")};
}

// Per cent of one core each of the two processes spent over the window,
// averaged over both: the whole process and its main thread.
Cpu cpu_over(pid_t a, pid_t b, std::chrono::milliseconds window) {
    const Cpu a0 = cpu_now(a), b0 = cpu_now(b);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(window);
    const Cpu a1 = cpu_now(a), b1 = cpu_now(b);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return {100.0 * ((a1.process - a0.process) + (b1.process - b0.process)) / wall / 2.0,
            100.0 * ((a1.main - a0.main) + (b1.main - b0.main)) / wall / 2.0};
}

// The delays of the bursts heard at `ear` since `from` onsets, each from its
// mouth onset; the first may belong to a burst already under way when the
// call connected, so it goes.
std::vector<double> delays(const test::ToneEar& mouth, const test::ToneEar& ear, std::size_t from) {
    auto heard = ear.detector().onsets();
    heard.erase(heard.begin(), heard.begin() + std::ptrdiff_t(std::min(from, heard.size())));
    auto out = test::delays_ms(mouth.detector().onsets(), heard, 1000ms);
    if (!out.empty()) out.erase(out.begin());
    return out;
}

// Milliseconds from `since` to the ear's first onset after it; nothing when
// none came within the limit.
std::optional<double> first_onset_after(const test::ToneEar& ear, Clock::time_point since,
                                        std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        for (auto onset : ear.detector().onsets())
            if (onset > since) return std::chrono::duration<double, std::milli>(onset - since).count();
        ear.detector().wait_for(ear.detector().onsets().size() + 1, 100ms);
    }
    return std::nullopt;
}

// Both clients, each a process of its own on the rig's sound server, live.
struct Clients {
    test::ChildProcess brook, ada;
    std::string why;
    Clients(const test::SoundServer& server, local_service::Service& svc, const test::ScratchDir& home)
        : brook(TARNWICK_CALL_PEER, {"--url", svc.base_url(), "--token", svc.sign_in("brook"), "--sound-devices"},
                environment(server, "brook", home), true),
          ada(TARNWICK_CALL_PEER, {"--url", svc.base_url(), "--token", svc.sign_in("ada"), "--sound-devices"},
              environment(server, "ada", home), true) {
        if (!brook.wait_line("live", 10s)) why = "brook did not go live";
        else if (!ada.wait_line("live", 10s)) why = "ada did not go live";
    }
    // Hung up, so that the service does not hold brook busy for the next call.
    void end() {
        ada.write_line("hangup");
        brook.wait_line("ended", 10s);
        ada.write_line("quit");
        brook.write_line("quit");
        ada.wait_exit(10s);
        brook.wait_exit(10s);
    }
};

// The median of both lists together; neither is empty.
double median_of(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a[a.size() / 2];
}

void report(benchmark::State& state, const std::string& name, std::vector<double> took) {
    if (took.empty()) return;
    std::sort(took.begin(), took.end());
    state.counters[name + "_median"] = took[took.size() / 2];
    state.counters[name + "_worst"] = took.back();
}

void BM_CallThroughNullSinks(benchmark::State& state) {
    Rig rig;
    if (!rig.start()) return state.SkipWithError(rig.why.c_str());
    auto model = local_service::model_from_seed_text(test::k_two_callers_seed, 1000);
    if (!model) return state.SkipWithError(model.error.c_str());
    local_service::Service svc(std::move(*model));
    if (!svc.start(0)) return state.SkipWithError("the local service did not start");
    test::ScratchDir home;
    std::vector<double> there, back, ringback_ms, ring_ms;
    std::vector<double> idle_cpu, idle_main, ringing_cpu, ringing_main, connected_cpu, connected_main;
    for (auto _ : state) {
        Clients clients(*rig.server, svc, home);
        if (!clients.why.empty()) return state.SkipWithError(clients.why.c_str());
        auto& ada = clients.ada;
        auto& brook = clients.brook;
        // Signed in and idle; the sound system may be starting meanwhile.
        std::this_thread::sleep_for(2s);
        const Cpu idle = cpu_over(ada.pid(), brook.pid(), k_cpu_window);

        const auto placed = Clock::now();
        ada.write_line("call db-2");
        if (!brook.wait_line("ringing", 10s)) return state.SkipWithError("brook never rang");
        auto heard_ringback = first_onset_after(*rig.ringback, placed, 6s);
        auto heard_ring = first_onset_after(*rig.ring, placed, 6s);
        const Cpu ringing = cpu_over(ada.pid(), brook.pid(), k_cpu_window);

        brook.write_line("accept");
        if (!ada.wait_line("phase 3", 15s) || !brook.wait_line("phase 3", 15s))
            return state.SkipWithError("the call did not connect");
        const auto at_brook_from = rig.at_brook->detector().onsets().size();
        const auto at_ada_from = rig.at_ada->detector().onsets().size();
        const Cpu connected = cpu_over(ada.pid(), brook.pid(), k_cpu_window);
        rig.at_brook->detector().wait_for(at_brook_from + k_bursts, 20s);
        rig.at_ada->detector().wait_for(at_ada_from + k_bursts, 20s);
        auto a_to_b = delays(*rig.ada_mouth, *rig.at_brook, at_brook_from);
        auto b_to_a = delays(*rig.brook_mouth, *rig.at_ada, at_ada_from);
        clients.end();
        if (a_to_b.empty() || b_to_a.empty()) return state.SkipWithError("a side heard no bursts");
        state.SetIterationTime(median_of(a_to_b, b_to_a) / 1000);
        there.insert(there.end(), a_to_b.begin(), a_to_b.end());
        back.insert(back.end(), b_to_a.begin(), b_to_a.end());
        // A tone never heard counts as the whole wait.
        ringback_ms.push_back(heard_ringback.value_or(6000));
        ring_ms.push_back(heard_ring.value_or(6000));
        idle_cpu.push_back(idle.process);
        idle_main.push_back(idle.main);
        ringing_cpu.push_back(ringing.process);
        ringing_main.push_back(ringing.main);
        connected_cpu.push_back(connected.process);
        connected_main.push_back(connected.main);
    }
    report(state, "ada_to_brook_ms", there);
    report(state, "brook_to_ada_ms", back);
    report(state, "ringback_heard_ms", ringback_ms);
    report(state, "ring_heard_ms", ring_ms);
    report(state, "idle_cpu_pct", idle_cpu);
    report(state, "idle_main_pct", idle_main);
    report(state, "ringing_cpu_pct", ringing_cpu);
    report(state, "ringing_main_pct", ringing_main);
    report(state, "connected_cpu_pct", connected_cpu);
    report(state, "connected_main_pct", connected_main);
}
BENCHMARK(BM_CallThroughNullSinks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Bursts after `at_brook_from` and `at_ada_from` onsets, each way, both
// heard for at least `bursts` more; both ways together.
std::vector<double> both_ways(const Rig& rig, std::size_t at_brook_from, std::size_t at_ada_from, int bursts) {
    rig.at_brook->detector().wait_for(at_brook_from + std::size_t(bursts), 20s);
    rig.at_ada->detector().wait_for(at_ada_from + std::size_t(bursts), 20s);
    auto out = delays(*rig.ada_mouth, *rig.at_brook, at_brook_from);
    auto back = delays(*rig.brook_mouth, *rig.at_ada, at_ada_from);
    out.insert(out.end(), back.begin(), back.end());
    return out;
}

void BM_CallRecoveriesThroughNullSinks(benchmark::State& state) {
    if (auto why = bench::own_network(); !why.empty()) return state.SkipWithError(why.c_str());
    Rig rig;
    if (!rig.start()) return state.SkipWithError(rig.why.c_str());
    auto model = local_service::model_from_seed_text(test::k_two_callers_seed, 1000);
    if (!model) return state.SkipWithError(model.error.c_str());
    local_service::Service svc(std::move(*model));
    if (!svc.start(0)) return state.SkipWithError("the local service did not start");
    test::ScratchDir home;
    std::vector<double> slow_open, restarted;
    for (auto _ : state) {
        Clients clients(*rig.server, svc, home);
        if (!clients.why.empty()) return state.SkipWithError(clients.why.c_str());
        auto& ada = clients.ada;
        auto& brook = clients.brook;
        ada.write_line("call db-2");
        if (!brook.wait_line("ringing", 10s)) return state.SkipWithError("brook never rang");
        std::this_thread::sleep_for(1s);

        // The ring closes and both sides open their devices while the sound
        // server does not answer.
        brook.write_line("accept");
        rig.server->freeze();
        std::this_thread::sleep_for(1500ms);
        rig.server->thaw();
        if (!ada.wait_line("phase 3", 15s) || !brook.wait_line("phase 3", 15s))
            return state.SkipWithError("the call did not connect");
        auto took = both_ways(rig, rig.at_brook->detector().onsets().size(), rig.at_ada->detector().onsets().size(),
                              k_bursts);

        std::size_t seen = ada.lines().size();
        bench::rule(std::string(bench::media_only) + " drop");
        if (!ada.next_line("phase 4", seen, 15s)) return state.SkipWithError("the caller never restarted");
        bench::no_rules();
        if (!ada.next_line("phase 3", seen, 15s)) return state.SkipWithError("the restart did not connect");
        auto after = both_ways(rig, rig.at_brook->detector().onsets().size(), rig.at_ada->detector().onsets().size(),
                               k_bursts);

        clients.end();
        if (took.empty() || after.empty()) return state.SkipWithError("a side heard no bursts");
        state.SetIterationTime(median_of(took, after) / 1000);
        slow_open.insert(slow_open.end(), took.begin(), took.end());
        restarted.insert(restarted.end(), after.begin(), after.end());
    }
    report(state, "after_slow_open_ms", slow_open);
    report(state, "after_restart_ms", restarted);
}
// Last: it leaves this process in a network of its own.
BENCHMARK(BM_CallRecoveriesThroughNullSinks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
