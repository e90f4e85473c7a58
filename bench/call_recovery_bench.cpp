// A call between two sessions in this process, inside a network namespace of
// its own, where nftables breaks the media path: how long
// audio takes to come back after a 6 s blackout ends, how long a restart
// keeps audio away when the path is intact, and how much of a call the
// speaker runs dry under 10 % random loss. Each runs real time; figures are
// in the counters. It needs root (namespaces and nftables) and says so
// otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/call/peer_session_pair.hpp"
#include "own_network.hpp"

namespace {

using namespace tarnwick;
using namespace tarnwick::call;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using bench::no_rules;
using bench::own_network;
using bench::rule;

// A tone that never pauses, so the listener hears an onset only when sound
// comes back after a gap, and every block should carry it; it falls to 40 %
// for 100 ms in every 400. Never pausing, it is not speech to the codec: its
// voice detector takes the quieter stretches (and a tone that never changes
// at all) for background noise and sends no error correction for them, and
// the concealment of noise fades to nothing. Most of what this measure finds
// missing under loss is that; the voice-like measure below has pauses.
audio::FakeSpec steady(double hz, double listens) {
    audio::FakeSpec spec;
    spec.tone = audio::ToneSpec{hz, 8000.0, 300, 400, 3200.0};
    spec.listen_hz = listens;
    return spec;
}

// Speech as the codec sees it: 300 ms of tone, then 100 ms of true silence,
// so its voice detector keeps the pauses for background and the tone for a
// voice, and protects the tone with its error correction.
audio::FakeSpec spoken(double hz, double listens) {
    audio::FakeSpec spec;
    spec.tone = audio::ToneSpec{hz, 8000.0, 300, 400};
    spec.listen_hz = listens;
    return spec;
}

struct Call {
    test::Side caller;
    test::Side callee;
    explicit Call(bool steady_tone)
        : caller(Role::Caller, steady_tone ? steady(440, 880) : test::plays(440, 880)),
          callee(Role::Callee, steady_tone ? steady(880, 440) : test::plays(880, 440)) {}
    Call(audio::FakeSpec caller_spec, audio::FakeSpec callee_spec)
        : caller(Role::Caller, std::move(caller_spec)), callee(Role::Callee, std::move(callee_spec)) {}
    bool connect() {
        callee.start({}, test::pipe_to(caller));
        caller.start({}, test::pipe_to(callee));
        return caller.wait_event(CallEvent{CallEvent::Connected{}}) &&
               callee.wait_event(CallEvent{CallEvent::Connected{}}) && caller.audio.probe->detector.wait_for(1, 5s) &&
               callee.audio.probe->detector.wait_for(1, 5s);
    }
    // The later of both sides' first onsets after `since`; nothing when one
    // side heard nothing within the limit.
    std::optional<Clock::time_point> both_hear_after(Clock::time_point since, std::chrono::milliseconds limit) {
        std::optional<Clock::time_point> last;
        for (test::Side* side : {&caller, &callee}) {
            auto& detector = side->audio.probe->detector;
            std::optional<Clock::time_point> first;
            const auto until = Clock::now() + limit;
            while (!first && Clock::now() < until) {
                for (auto onset : detector.onsets()) {
                    if (onset > since) {
                        first = onset;
                        break;
                    }
                }
                if (!first) detector.wait_for(detector.onsets().size() + 1, 100ms);
            }
            if (!first) return std::nullopt;
            last = last ? std::max(*last, *first) : *first;
        }
        return last;
    }
    void end() {
        caller.hang_up();
        callee.hang_up();
        caller.wait_result();
        callee.wait_result();
    }
};

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// All UDP dropped for 6 s; from lifting the drop to both sides hearing each
// other again (target: within 3 s).
void BM_AudioBackAfterASixSecondBlackout(benchmark::State& state) {
    if (auto why = own_network(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        Call call(true);
        if (!call.connect()) {
            state.SkipWithError("the call did not connect");
            return;
        }
        rule("drop");
        std::this_thread::sleep_for(6s);
        no_rules();
        const auto lifted = Clock::now();
        auto back = call.both_hear_after(lifted, 15s);
        const double ms = back ? ms_between(lifted, *back) : 15000.0;
        state.SetIterationTime(ms / 1000.0);
        state.counters["audio_back_ms"] = ms;
        state.counters["restarts"] = double(call.caller.diags.of("ice_restart").size());
        if (!back) {
            for (test::Side* side : {&call.caller, &call.callee}) {
                std::lock_guard lock(side->diags.mutex);
                for (auto& [e, d] : side->diags.all)
                    if (e != "stats") std::fprintf(stderr, "%s %s %s\n", side == &call.caller ? "caller" : "callee", e.c_str(), d.dump().c_str());
            }
        }
        call.end();
        if (!back) state.SkipWithError("audio did not come back within 15 s");
    }
}
BENCHMARK(BM_AudioBackAfterASixSecondBlackout)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Only media packets (RTP and RTCP) are dropped until the caller restarts;
// the path is whole again the moment it does. From the restart to both sides
// hearing each other (target: at most 250 ms).
void BM_RestartGapOnAnIntactPath(benchmark::State& state) {
    if (auto why = own_network(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<double> gaps, new_path;
    for (auto _ : state) {
        Call call(true);
        if (!call.connect()) {
            state.SkipWithError("the call did not connect");
            return;
        }
        rule(std::string(bench::media_only) + " drop");
        if (!call.caller.diags.wait_for("ice_restart", 1, 10s)) {
            state.SkipWithError("the caller never restarted");
            return;
        }
        const auto restarted = Clock::now();
        no_rules();
        auto back = call.both_hear_after(restarted, 5s);
        const double ms = back ? ms_between(restarted, *back) : 5000.0;
        gaps.push_back(ms);
        // When the new peer connection took over.
        if (call.caller.diags.wait_for("path", 2, 5s)) {
            new_path.push_back(ms_between(restarted, Clock::now()));
        }
        state.SetIterationTime(ms / 1000.0);
        call.end();
    }
    std::sort(gaps.begin(), gaps.end());
    state.counters["gap_median_ms"] = gaps[gaps.size() / 2];
    state.counters["gap_worst_ms"] = gaps.back();
    if (!new_path.empty()) state.counters["new_path_worst_ms"] = *std::max_element(new_path.begin(), new_path.end());
}
BENCHMARK(BM_RestartGapOnAnIntactPath)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One datagram in ten dropped at random, each way, over the ten seconds that
// the second periodic report covers: the underrun time in per cent of it
// (target: at most 15 %).
void BM_UnderrunsUnderTenPercentLoss(benchmark::State& state) {
    if (auto why = own_network(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        Call call(false);
        if (!call.connect()) {
            state.SkipWithError("the call did not connect");
            return;
        }
        rule("numgen random mod 10 0 drop");
        const bool reported = call.caller.diags.wait_for("stats", 2, 25s) && call.callee.diags.wait_for("stats", 2, 5s);
        no_rules();
        if (!reported) {
            state.SkipWithError("no second report");
            return;
        }
        double worst = 0;
        for (test::Side* side : {&call.caller, &call.callee}) {
            const auto second = side->diags.of("stats")[1];
            worst = std::max(worst, second["underrun_ms"].get<double>() / 10000.0 * 100.0);
        }
        state.SetIterationTime(10.0);
        state.counters["underrun_percent_worst_side"] = worst;
        state.counters["restarts"] = double(call.caller.diags.of("ice_restart").size());
        call.end();
    }
}
BENCHMARK(BM_UnderrunsUnderTenPercentLoss)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void report_missing(benchmark::State& state, std::vector<double> missing) {
    if (missing.empty()) return state.SkipWithError("nothing was heard");
    std::sort(missing.begin(), missing.end());
    state.counters["missing_percent_median"] = missing[missing.size() / 2];
    state.counters["missing_percent_worst"] = missing.back();
}

// One datagram in ten dropped at random, each way, for 10 s of a tone that
// never pauses: the share of 10 ms speaker blocks without the tone, in per
// cent (target: at most 2 %).
void BM_MissingToneUnderTenPercentLoss(benchmark::State& state) {
    if (auto why = own_network(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<double> missing;
    for (auto _ : state) {
        Call call(true);
        if (!call.connect()) {
            state.SkipWithError("the call did not connect");
            return;
        }
        std::this_thread::sleep_for(1s);  // past the first burst's start
        std::array<audio::OnsetDetector::Count, 2> before{};
        test::Side* sides[] = {&call.caller, &call.callee};
        for (int i = 0; i < 2; ++i) before[i] = sides[i]->audio.probe->detector.count();
        rule("numgen random mod 10 0 drop");
        std::this_thread::sleep_for(10s);
        no_rules();
        for (int i = 0; i < 2; ++i) {
            const auto now = sides[i]->audio.probe->detector.count();
            const double blocks = double(now.blocks - before[i].blocks);
            const double loud = double(now.loud - before[i].loud);
            if (blocks > 0) missing.push_back(100.0 * (blocks - loud) / blocks);
        }
        state.SetIterationTime(10.0);
        call.end();
    }
    report_missing(state, std::move(missing));
}
BENCHMARK(BM_MissingToneUnderTenPercentLoss)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The blocks heard inside bursts played from `from` to `to` and how many of
// them lacked the tone. Each burst is looked for where the median delay puts
// it, less 20 ms at either end for the delay's own wander.
struct InBursts {
    std::uint64_t blocks = 0, quiet = 0;
};
InBursts in_bursts(const audio::ToneSource& mouth, const audio::OnsetDetector& ear, Clock::time_point from,
                   Clock::time_point to, std::chrono::milliseconds burst) {
    const auto bursts = mouth.bursts();
    std::vector<double> delays;
    for (auto onset : ear.onsets()) {
        auto after = std::upper_bound(bursts.begin(), bursts.end(), onset);
        if (after == bursts.begin()) continue;
        if (const double ms = ms_between(*std::prev(after), onset); ms < 300) delays.push_back(ms);
    }
    InBursts out;
    if (delays.empty()) return out;
    std::sort(delays.begin(), delays.end());
    const auto delay = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(delays[delays.size() / 2]));
    const auto blocks = ear.blocks();
    for (auto start : bursts) {
        if (start < from || start + burst > to) continue;
        const auto first = start + delay + 20ms, last = start + delay + burst - 20ms;
        for (const auto& block : blocks) {
            if (block.at < first || block.at >= last) continue;
            ++out.blocks;
            out.quiet += !block.loud;
        }
    }
    return out;
}

// One datagram in ten dropped at random, each way, for 10 s of a voice-like
// sound: 300 ms bursts with true pauses. The share of 10 ms speaker blocks
// inside the bursts that lack the tone, in per cent (target: at most 2 %).
void BM_MissingVoiceUnderTenPercentLoss(benchmark::State& state) {
    if (auto why = own_network(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<double> missing;
    for (auto _ : state) {
        Call call(spoken(440, 880), spoken(880, 440));
        if (!call.connect()) {
            state.SkipWithError("the call did not connect");
            return;
        }
        std::this_thread::sleep_for(1s);
        const auto from = Clock::now();
        rule("numgen random mod 10 0 drop");
        std::this_thread::sleep_for(10s);
        no_rules();
        const auto to = Clock::now();
        // Each side's mouth is heard at the other side's ear.
        const std::pair<test::Side*, test::Side*> ways[] = {{&call.caller, &call.callee}, {&call.callee, &call.caller}};
        for (auto [mouth, ear] : ways) {
            const auto heard = in_bursts(*mouth->audio.probe->source, ear->audio.probe->detector, from, to, 300ms);
            if (heard.blocks > 0) missing.push_back(100.0 * double(heard.quiet) / double(heard.blocks));
        }
        state.SetIterationTime(10.0);
        call.end();
    }
    report_missing(state, std::move(missing));
}
BENCHMARK(BM_MissingVoiceUnderTenPercentLoss)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
