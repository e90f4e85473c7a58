// A call between two sessions in this process over loopback, with paced fake
// devices: how long a tone takes from one side's microphone to the other's
// speaker, how long both sides take from starting to connected, the CPU a
// client spends during a call, and the memory a call adds and leaves behind.
// Each runs real time; figures are in the counters.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "../tests/call/peer_session_pair.hpp"

namespace {

using namespace tarnwick;
using namespace tarnwick::call;
using namespace std::chrono_literals;

struct Call {
    test::Side caller{Role::Caller, test::plays(440, 880)};
    test::Side callee{Role::Callee, test::plays(880, 440)};
    bool connect() {
        callee.start({}, test::pipe_to(caller));
        caller.start({}, test::pipe_to(callee));
        return caller.wait_event(CallEvent{CallEvent::Connected{}}) && callee.wait_event(CallEvent{CallEvent::Connected{}});
    }
    void end() {
        caller.hang_up();
        callee.hang_up();
        caller.wait_result();
        callee.wait_result();
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double rss_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident memory in MiB from smaps_rollup: all of it, and the anonymous
// part (heap, stacks, buffers; the rest is mapped files, mostly libraries).
struct Resident {
    double all = 0, anonymous = 0;
};

Resident resident() {
    std::ifstream in("/proc/self/smaps_rollup");
    Resident r;
    std::string key, unit;
    long kb = 0;
    std::getline(in, key);  // the address range the figures cover
    while (in >> key >> kb >> unit) {
        if (key == "Rss:") r.all = kb / 1024.0;
        if (key == "Anonymous:") r.anonymous = kb / 1024.0;
    }
    return r;
}

// From a burst leaving the caller's microphone to its onset at the callee's
// speaker, over ten bursts; the figure is the median.
void BM_EncoderToSpeakerLatency(benchmark::State& state) {
    for (auto _ : state) {
        Call call;
        if (!call.connect()) {
            state.SkipWithError("the call did not connect");
            return;
        }
        call.callee.audio.probe->detector.wait_for(12, 15s);
        const auto bursts = call.caller.audio.probe->source->bursts();
        std::vector<double> ms;
        for (auto onset : call.callee.audio.probe->detector.onsets()) {
            auto it = std::upper_bound(bursts.begin(), bursts.end(), onset);
            if (it == bursts.begin()) continue;
            ms.push_back(std::chrono::duration<double, std::milli>(onset - *std::prev(it)).count());
        }
        // The first onset may come from a burst already under way when the
        // connection came up.
        if (ms.size() > 1) ms.erase(ms.begin());
        call.end();
        const double m = median(ms);
        state.SetIterationTime(m / 1000.0);
        state.counters["median_ms"] = m;
        state.counters["bursts"] = double(ms.size());
    }
}
BENCHMARK(BM_EncoderToSpeakerLatency)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Both sessions started to both connected, median of the iterations.
void BM_StartToConnected(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        Call call;
        const auto t0 = std::chrono::steady_clock::now();
        if (!call.connect()) {
            state.SkipWithError("the call did not connect");
            return;
        }
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ms.push_back(took);
        state.SetIterationTime(took / 1000.0);
        call.end();
    }
    state.counters["median_ms"] = median(ms);
}
BENCHMARK(BM_StartToConnected)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// CPU of this process over 5 s of a connected call, per client, in per cent
// of one core.
void BM_CpuPerClient(benchmark::State& state) {
    for (auto _ : state) {
        Call call;
        if (!call.connect()) {
            state.SkipWithError("the call did not connect");
            return;
        }
        const double c0 = cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        call.callee.audio.probe->detector.wait_for(11, 15s);  // ten more bursts: 5 s
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = cpu_seconds() - c0;
        call.end();
        state.SetIterationTime(wall);
        state.counters["cpu_percent_per_client"] = 100.0 * cpu / wall / 2.0;
    }
}
BENCHMARK(BM_CpuPerClient)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory added by a call (two clients here) and what is left after
// 20 calls have ended.
void BM_MemoryOverCalls(benchmark::State& state) {
    for (auto _ : state) {
        // The first call loads libraries and plug-ins, which stay for the
        // process's life; what else it leaves is counted after the heap is
        // trimmed, as the window does once it is idle again.
        const Resident before = resident();
        {
            Call warm;
            warm.connect();
            warm.end();
        }
        malloc_trim(0);
        const Resident after = resident();
        state.counters["first_call_left_mb"] = after.all - before.all;
        state.counters["first_call_left_files_mb"] = (after.all - after.anonymous) - (before.all - before.anonymous);
        state.counters["first_call_left_anon_mb"] = after.anonymous - before.anonymous;
        const double base = rss_mb();
        double peak_added = 0;
        for (int i = 0; i < 20; ++i) {
            Call call;
            if (!call.connect()) {
                state.SkipWithError("a call did not connect");
                return;
            }
            call.callee.audio.probe->detector.wait_for(1, 5s);
            peak_added = std::max(peak_added, rss_mb() - base);
            call.end();
        }
        state.counters["added_per_call_mb"] = peak_added / 2.0;
        malloc_trim(0);
        state.counters["left_after_20_mb"] = rss_mb() - base;
    }
}
BENCHMARK(BM_MemoryOverCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
