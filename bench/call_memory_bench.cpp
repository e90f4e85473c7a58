// What calls leave behind in the real client: two real-window clients (the
// rig, a private X server, software GL) on the tests' private sound server,
// one null sink per device, against the local service. Ada calls Brook three
// times; each call carries both voices for a few seconds and ends from Ada's
// side. Both clients' resident memory is read at rest (the window gives freed
// heap back when it goes idle) before the first call and after each hang-up,
// and at its highest during the calls. Counters in MB, per client:
//   rest_mb              at rest, signed in, before any call
//   first_call_left_mb   at rest after the first call, above rest_mb
//   later_calls_left_mb  at rest after the third call, above the first's
//   during_call_mb       the highest reading while connected, above rest_mb
//   media_process_mb     the call's media process, at its highest while connected
// With CALL_MEMORY_GROWTH set, what the first call left is printed by mapping.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/call_seed.hpp"
#include "support/processes.hpp"
#include "support/rig.hpp"
#include "support/sound_server.hpp"

namespace {

using namespace tarnwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;


// Resident kB of each mapped file (and [heap], [anon] …) of a process.
std::map<std::string, double> rss_by_mapping(pid_t pid) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, double> out;
    std::string line, name;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
            std::istringstream f(line);
            std::string range, perms, offset, dev, inode;
            f >> range >> perms >> offset >> dev >> inode;
            std::getline(f, name);
            name.erase(0, name.find_first_not_of(' '));
            if (name.empty()) name = "[anon]";
        } else if (line.rfind("Rss:", 0) == 0) {
            out[name] += std::stod(line.substr(4));
        }
    }
    return out;
}

// What grew between two readings, largest first, on stderr.
void print_growth(const char* who, const std::map<std::string, double>& before,
                  const std::map<std::string, double>& after) {
    std::vector<std::pair<double, std::string>> grew;
    for (const auto& [name, kb] : after) {
        auto it = before.find(name);
        const double d = kb - (it == before.end() ? 0 : it->second);
        if (std::abs(d) >= 64) grew.push_back({d, name});
    }
    std::sort(grew.rbegin(), grew.rend());
    for (const auto& [d, name] : grew) std::fprintf(stderr, "%s grew %8.0f kB %s\n", who, d, name.c_str());
}

double rss_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            double kb = 0;
            fields >> kb;
            return kb / 1024.0;
        }
    return 0;
}

// The resident size once it has held within 0.25 MB for three seconds: the
// idle window's trim has run and nothing is still loading. The last reading
// when it never settles within the limit.
double rss_at_rest(pid_t pid, std::chrono::seconds limit = 30s) {
    const auto until = Clock::now() + limit;
    double held = rss_mb(pid);
    auto since = Clock::now();
    while (Clock::now() < until) {
        std::this_thread::sleep_for(250ms);
        const double now = rss_mb(pid);
        if (std::abs(now - held) > 0.25) {
            held = now;
            since = Clock::now();
        } else if (Clock::now() - since >= 3s) {
            return now;
        }
    }
    return rss_mb(pid);
}

void CallMemoryInTheWindowClient(benchmark::State& state) {
    std::string no_sound;
    auto sound = test::SoundServer::start({"ada-mic", "ada-speaker", "brook-mic", "brook-speaker"}, no_sound);
    if (!sound) return state.SkipWithError(no_sound.c_str());
    std::vector<double> rest[2], first_left[2], later_left[2], during[2], media[2];
    for (auto _ : state) {
        test::RigWorld world(test::k_two_callers_seed);
        if (!world.error.empty()) return state.SkipWithError(world.error.c_str());
        auto start = [&](const std::string& name) {
            auto c = world.client(name, "1180x780", sound->client_env(name + "-speaker", name + "-mic.monitor"));
            if (c && c->wait_screen("sign-in") && c->sign_in(name, "secret-" + name) && c->wait_screen("home"))
                return c;
            return std::unique_ptr<test::RigClient>{};
        };
        auto ada = start("ada");
        auto brook = start("brook");
        if (!ada || !brook) return state.SkipWithError("a client did not sign in");
        auto ada_voice = sound->play_into("ada-mic", {1000, 8000, 200, 500});
        auto brook_voice = sound->play_into("brook-mic", {1500, 8000, 200, 500});
        auto at_brook = sound->ear_on("brook-speaker.monitor", 1000);
        if (!ada_voice || !brook_voice || !at_brook) return state.SkipWithError("the sound server's ends did not open");
        const pid_t pids[2] = {ada->process().pid(), brook->process().pid()};

        double base[2], after_first[2] = {0, 0}, peak[2] = {0, 0}, media_peak[2] = {0, 0};
        for (int i = 0; i < 2; ++i) base[i] = rss_at_rest(pids[i]);
        const bool show_growth = std::getenv("CALL_MEMORY_GROWTH") != nullptr;
        std::map<std::string, double> mapped_before[2];
        if (show_growth)
            for (int i = 0; i < 2; ++i) mapped_before[i] = rss_by_mapping(pids[i]);
        for (int call = 0; call < 3; ++call) {
            const char* failed = !ada->ok("call db-2")                    ? "ada could not call"
                                 : !brook->wait("Incoming voice call")       ? "brook never rang"
                                 : !brook->click_id("incoming-call-accept")  ? "brook could not answer"
                                 : !ada->wait("End") || !brook->wait("End") ? "the call did not connect"
                                                                              : nullptr;
            if (failed) {
                for (auto* c : {ada.get(), brook.get()}) {
                    std::string seen;
                    for (const auto& w : c->log()) seen += " [" + w.role + ":" + w.label + "]";
                    fprintf(stderr, "drawn:%s\n", seen.c_str());
                }
                const std::string why = std::string(failed) + " (call " + std::to_string(call + 1) + ")";
                return state.SkipWithError(why.c_str());
            }
            // Six of Ada's bursts heard at Brook: the call carries sound.
            const auto& heard = (*at_brook)->detector();
            if (!heard.wait_for(heard.onsets().size() + 6, 30s))
                return state.SkipWithError("no sound reached the other side");
            for (int i = 0; i < 2; ++i) {
                peak[i] = std::max(peak[i], rss_mb(pids[i]));
                for (pid_t child : test::children_named(pids[i], "tarnwick-media"))
                    media_peak[i] = std::max(media_peak[i], rss_mb(child));
            }
            if (!ada->click("End") || !ada->wait_screen("home") || !brook->wait_screen("home"))
                return state.SkipWithError("the call did not end");
            if (call == 0)
                for (int i = 0; i < 2; ++i) {
                    after_first[i] = rss_at_rest(pids[i]);
                    if (show_growth) print_growth(i ? "brook" : "ada", mapped_before[i], rss_by_mapping(pids[i]));
                }
        }
        for (int i = 0; i < 2; ++i) {
            const double after_all = rss_at_rest(pids[i]);
            rest[i].push_back(base[i]);
            first_left[i].push_back(after_first[i] - base[i]);
            later_left[i].push_back(after_all - after_first[i]);
            during[i].push_back(peak[i] - base[i]);
            media[i].push_back(media_peak[i]);
        }
        ada->quit();
        brook->quit();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const char* who[2] = {"ada_", "brook_"};
    for (int i = 0; i < 2; ++i) {
        state.counters[std::string(who[i]) + "rest_mb"] = median(rest[i]);
        state.counters[std::string(who[i]) + "first_call_left_mb"] = median(first_left[i]);
        state.counters[std::string(who[i]) + "later_calls_left_mb"] = median(later_left[i]);
        state.counters[std::string(who[i]) + "during_call_mb"] = median(during[i]);
        state.counters[std::string(who[i]) + "media_process_mb"] = median(media[i]);
    }
}
BENCHMARK(CallMemoryInTheWindowClient)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
