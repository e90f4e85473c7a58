// The ring and the main thread against a private PulseAudio (the tests' rig),
// through the application's own call actions: how long from an incoming
// call until its ring is heard at the speaker's monitor, and how long the
// main thread's part of a ringing call and of a message takes while the
// sound server is frozen (SIGSTOP). Reported as manual time per iteration;
// the counters give the median and the worst case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "call/audio/devices.hpp"
#include "call/ringer.hpp"
#include "support/app_harness.hpp"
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
        call::Ringer::use_opener(&call::audio::imp::open);  // the real default device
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

void report(benchmark::State& state, std::vector<double> took) {
    if (took.empty()) return;
    std::sort(took.begin(), took.end());
    state.counters["median_ms"] = took[took.size() / 2];
    state.counters["worst_ms"] = took.back();
}

// A signed-in application with the real message sound.
struct Client : test::AppHarness {
    Client() : AppHarness(test::SignedIn::ada) {
        app.conn = app::ConnState::Connected;
        app.message_sound = [] { call::Ringer::blip(); };
    }
    void incoming(int n) {
        app.call_incoming("c-" + std::to_string(n), protocol::CallPeer{"db-2", "Brook Mendel", std::nullopt}, ctx);
    }
};

// From the incoming call (`App::call_incoming`, which starts the ring) until
// the first recorded block in which the ring's first beep (659 Hz) is heard.
void BM_RingHeardAfterIncomingCall(benchmark::State& state) {
    Rig& r = rig();
    if (!r.server) return state.SkipWithError(r.why.c_str());
    Client client;
    std::vector<double> took;
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        client.incoming(++n);
        auto heard = r.listener->wait_tone_time(659, 0.1, 5s);
        if (!heard) return state.SkipWithError("the ring was not heard");
        took.push_back(ms(*heard - start));
        state.SetIterationTime(took.back() / 1000);
        client.app.decline_call();
        r.listener->wait_silence(200ms, 5s);
    }
    report(state, took);
}
BENCHMARK(BM_RingHeardAfterIncomingCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The main thread's part of a call that rings and is declined, and of a
// private message, with the sound server answering (0) or stopped (1): the
// ring waits a bounded moment to learn whether its device can play.
void BM_MainThreadOfARingingCall(benchmark::State& state) {
    Rig& r = rig();
    if (!r.server) return state.SkipWithError(r.why.c_str());
    Client client;
    const bool frozen = state.range(0) != 0;
    if (frozen) r.server->freeze();
    std::vector<double> took;
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        client.incoming(++n);
        client.app.decline_call();
        client.app.incoming_pm("db-3", "p-" + std::to_string(n), "hello", {}, std::nullopt, std::nullopt, client.ctx);
        took.push_back(ms(Clock::now() - start));
        state.SetIterationTime(took.back() / 1000);
    }
    if (frozen) r.server->thaw();
    report(state, took);
}
BENCHMARK(BM_MainThreadOfARingingCall)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
