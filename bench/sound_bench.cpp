// The ring and the main thread against a private PulseAudio (the tests' rig):
// how long from the incoming call until its ring is heard at the speaker's
// monitor, and how long the main thread's ringer calls take while the sound
// server is frozen (SIGSTOP). Reported as manual time per call; the counters
// give the worst case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "call/ringer.hpp"
#include "support/sound_listener.hpp"
#include "support/sound_server.hpp"

namespace {

using namespace tarnwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Rig {
    std::unique_ptr<test::SoundServer> server;
    std::unique_ptr<test::SoundListener> listener;
    std::string why;
};

Rig& rig() {
    static Rig r = [] {
        Rig made;
        made.server = test::SoundServer::start({"speaker"}, made.why);
        if (!made.server) return made;
        made.server->route_this_process("speaker", "speaker.monitor");
        auto heard = test::SoundListener::open();
        if (!heard) {
            made.why = heard.error();
            made.server.reset();
            return made;
        }
        made.listener = std::move(*heard);
        return made;
    }();
    return r;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// From Ringer::start(incoming) until the first recorded block in which the
// ring's first beep (659 Hz) is heard.
void BM_RingHeardAfterIncomingCall(benchmark::State& state) {
    Rig& r = rig();
    if (!r.server) return state.SkipWithError(r.why.c_str());
    double worst = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto ringer = call::Ringer::start(true);
        auto heard = r.listener->wait_tone_time(659, 0.1, 5s);
        if (!heard) return state.SkipWithError("the ring was not heard");
        const double took = ms(*heard - start);
        worst = std::max(worst, took);
        state.SetIterationTime(took / 1000);
        ringer.reset();
        r.listener->wait_silence(200ms, 5s);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_RingHeardAfterIncomingCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The main thread's part of a ringing call and of a message, with the
// server stopped: start the ring, drop it, play a blip.
void BM_MainThreadWhileServerFrozen(benchmark::State& state) {
    Rig& r = rig();
    if (!r.server) return state.SkipWithError(r.why.c_str());
    r.server->freeze();
    double worst = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto ringer = call::Ringer::start(state.iterations() % 2 == 0);
        ringer.reset();
        call::Ringer::blip();
        const double took = ms(Clock::now() - start);
        worst = std::max(worst, took);
        state.SetIterationTime(took / 1000);
    }
    state.counters["worst_ms"] = worst;
    r.server->thaw();
}
BENCHMARK(BM_MainThreadWhileServerFrozen)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
