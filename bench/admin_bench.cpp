// What a frame of the administration page's Users tab costs with 5,000
// accounts against 10, through the screen router in a real window, and what
// typing in its search does to single frames. Each figure is given in
// main-thread time (the page's own work) beside process time (software GL's
// threads too). Needs DISPLAY (e.g. Xvfb) and, for software GL,
// LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "bench_window.hpp"

namespace {

using namespace tarnwick;

using bench::Cost;
using bench::frame_cost;

std::vector<nlohmann::json> accounts(int n) {
    std::vector<nlohmann::json> out;
    for (int i = 0; i < n; ++i)
        out.push_back({{"id", i + 1},
                       {"name", fmt::format("Person {:04}", i)},
                       {"username", fmt::format("person_{}", i)},
                       {"email", fmt::format("person{}@example.test", i)},
                       {"role", i % 50 == 0 ? "admin" : "user"}});
    return out;
}

struct Page {
    std::unique_ptr<bench::SignedInFrame> frame;
    explicit Page(shell::Shell& shell, int rows) : frame(std::make_unique<bench::SignedInFrame>(shell)) {
        app::App& s = frame->state;
        s.me->id = 1;
        s.me->role = "superadmin";
        s.admin_open = true;
        s.admin_tab = app::AdminTab::Users;
        s.admin_users = accounts(rows);
        ++s.admin_users_serial;
    }
};

shell::Shell* open_window(benchmark::State& state) {
    std::string error;
    shell::Shell* shell = bench::window(error);
    if (!shell) state.SkipWithError(error.c_str());
    return shell;
}

void AdminUsersFrame(benchmark::State& state) {
    shell::Shell* shell = open_window(state);
    if (!shell) return;
    Page few(*shell, 10), many(*shell, 5000);
    for (int i = 0; i < 10; ++i) {  // fonts, icons and the layout cache
        frame_cost(*shell, *few.frame);
        frame_cost(*shell, *many.frame);
    }
    Cost f, m;
    for (auto _ : state) {
        const Cost a = frame_cost(*shell, *few.frame), b = frame_cost(*shell, *many.frame);
        f.main += a.main;
        f.process += a.process;
        m.main += b.main;
        m.process += b.process;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows_10_main_ms"] = f.main / n * 1e3;
    state.counters["rows_5000_main_ms"] = m.main / n * 1e3;
    state.counters["main_ratio"] = m.main / f.main;
    state.counters["rows_10_process_ms"] = f.process / n * 1e3;
    state.counters["rows_5000_process_ms"] = m.process / n * 1e3;
    state.counters["process_ratio"] = m.process / f.process;
}
BENCHMARK(AdminUsersFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A frame per typed letter of "person_4", then the query cleared, over and
// over; the slowest frame against the median.
void AdminUsersTypingInTheSearch(benchmark::State& state) {
    shell::Shell* shell = open_window(state);
    if (!shell) return;
    Page many(*shell, 5000);
    const std::string typed = "person_4";
    std::vector<double> main, process;
    for (int i = 0; i < 10; ++i) frame_cost(*shell, *many.frame);
    std::size_t k = 0;
    for (auto _ : state) {
        many.frame->state.admin_query = typed.substr(0, k % (typed.size() + 1));
        ++k;
        const Cost c = frame_cost(*shell, *many.frame);
        main.push_back(c.main);
        process.push_back(c.process);
    }
    auto summary = [&](std::vector<double> v, const char* name) {
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2], worst = v.back();
        state.counters[fmt::format("{}_median_ms", name)] = median * 1e3;
        state.counters[fmt::format("{}_worst_ms", name)] = worst * 1e3;
        state.counters[fmt::format("{}_worst_over_median", name)] = worst / median;
    };
    summary(main, "main");
    summary(process, "process");
}
BENCHMARK(AdminUsersTypingInTheSearch)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
