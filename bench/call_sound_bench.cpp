// Mouth to ear on the computer's devices: two client processes in a real
// call through the local service, each on the tests' private sound server
// with a null sink per device, chosen by its environment. Bursts are played
// into each client's microphone sink; the delay is from a burst's onset there
// (heard on that sink's monitor) to its onset at the other client's speaker
// sink monitor, both heard by this process the same way. Figures are in the
// counters: the median and the worst each way over every call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "seed.hpp"
#include "service.hpp"
#include "support/call_seed.hpp"
#include "support/child_process.hpp"
#include "support/scratch_dir.hpp"
#include "support/sound_server.hpp"

namespace {

using namespace tarnwick;
using namespace std::chrono_literals;

constexpr double k_ada_hz = 1000, k_brook_hz = 1500;
constexpr int k_bursts = 8;
// Bursts far apart, so that a delay of up to a second is never taken for a
// short one after the burst before.
constexpr int k_period_ms = 1500;

// The sound server with this process's mouths and ears on it.
struct Rig {
    std::unique_ptr<test::SoundServer> server;
    std::unique_ptr<test::ToneEar> ada_mouth, brook_mouth, at_ada, at_brook;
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

void report(benchmark::State& state, const std::string& name, std::vector<double> took) {
    if (took.empty()) return;
    std::sort(took.begin(), took.end());
    state.counters[name + "_median_ms"] = took[took.size() / 2];
    state.counters[name + "_worst_ms"] = took.back();
    state.counters[name + "_bursts"] = double(took.size());
}

void BM_MouthToEarThroughNullSinks(benchmark::State& state) {
    Rig rig;
    if (!rig.start()) return state.SkipWithError(rig.why.c_str());
    auto model = local_service::model_from_seed_text(test::k_two_callers_seed, 1000);
    if (!model) return state.SkipWithError(model.error.c_str());
    local_service::Service svc(std::move(*model));
    if (!svc.start(0)) return state.SkipWithError("the local service did not start");
    test::ScratchDir home;
    const std::string peer = TARNWICK_CALL_PEER;
    std::vector<double> there, back, both;
    for (auto _ : state) {
        test::ChildProcess brook(peer, {"--url", svc.base_url(), "--token", svc.sign_in("brook"), "--accept",
                                        "--sound-devices"},
                                 environment(*rig.server, "brook", home), true);
        if (!brook.wait_line("live", 10s)) return state.SkipWithError("brook did not go live");
        test::ChildProcess ada(peer, {"--url", svc.base_url(), "--token", svc.sign_in("ada"), "--call", "db-2",
                                      "--sound-devices"},
                               environment(*rig.server, "ada", home), true);
        if (!ada.wait_line("phase 3", 15s) || !brook.wait_line("phase 3", 15s))
            return state.SkipWithError("the call did not connect");
        const auto at_brook_from = rig.at_brook->detector().onsets().size();
        const auto at_ada_from = rig.at_ada->detector().onsets().size();
        rig.at_brook->detector().wait_for(at_brook_from + k_bursts, 20s);
        rig.at_ada->detector().wait_for(at_ada_from + k_bursts, 20s);
        auto a_to_b = delays(*rig.ada_mouth, *rig.at_brook, at_brook_from);
        auto b_to_a = delays(*rig.brook_mouth, *rig.at_ada, at_ada_from);
        // Hung up, so that the service does not hold brook busy for the next call.
        ada.write_line("hangup");
        brook.wait_line("ended", 10s);
        ada.write_line("quit");
        brook.write_line("quit");
        ada.wait_exit(10s);
        brook.wait_exit(10s);
        if (a_to_b.empty() || b_to_a.empty()) return state.SkipWithError("a side heard no bursts");
        std::vector<double> call = a_to_b;
        call.insert(call.end(), b_to_a.begin(), b_to_a.end());
        std::sort(call.begin(), call.end());
        state.SetIterationTime(call[call.size() / 2] / 1000);
        there.insert(there.end(), a_to_b.begin(), a_to_b.end());
        back.insert(back.end(), b_to_a.begin(), b_to_a.end());
        both.insert(both.end(), call.begin(), call.end());
    }
    report(state, "ada_to_brook", there);
    report(state, "brook_to_ada", back);
    report(state, "all", both);
}
BENCHMARK(BM_MouthToEarThroughNullSinks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
