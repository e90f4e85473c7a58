// What a frame of the Contacts card costs with 1,000 contacts against 20
// while the filter is being typed, in a real window (software GL under Xvfb
// counts too). Each frame the filter grows by a letter, then starts again;
// it narrows as it grows: every row matches "person ", a tenth of them
// "person 04", one "person 0427", so the card's cost is measured from a
// full list down to one row. The counters give the main thread's time (the
// card's own work) beside the process's, for both lists and at the narrowed
// end, measured in the same run. Needs DISPLAY (e.g. Xvfb) and, for
// software GL, LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "bench_window.hpp"
#include "ui/home/home.hpp"
#include "kit/panels.hpp"

namespace {

using namespace tarnwick;

constexpr std::string_view k_typed = "person 0427";
// From here on the filter matches at most ten of the 1,000 rows.
constexpr std::size_t k_narrowed = k_typed.size() - 1;

std::vector<protocol::ContactRow> rows(int n) {
    std::vector<protocol::ContactRow> out;
    for (int i = 0; i < n; ++i) {
        protocol::ContactRow r;
        r.id = i + 1;
        r.user_id = 1000 + i;
        r.name = fmt::format("Person {:04}", i);
        r.username = fmt::format("person_{}", i);
        r.status = "accepted";
        r.online = i % 3 == 0;
        out.push_back(std::move(r));
    }
    return out;
}

struct CardFrame final : shell::Application {
    app::App state;
    shell::WindowContext ctx;
    explicit CardFrame(shell::Shell& shell) : ctx(shell) {}
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        ui::kit::begin_screen(ui::kit::id_of("bench"));
        ui::kit::begin_central(ui::kit::id_of("bench-card"));
        ui::home::contacts(state);
        ui::kit::end_central();
        ui::kit::end_screen();
    }
};

std::size_t typed_at(std::size_t step) { return step % (k_typed.size() + 1); }

bench::Cost frame_cost(shell::Shell& shell, CardFrame& frame, std::size_t step) {
    frame.state.contact_filter = std::string(k_typed.substr(0, typed_at(step)));
    return bench::frame_cost(shell, frame);
}

void ContactsFrameWhileFiltering(benchmark::State& state) {
    std::string error;
    shell::WindowOptions options = shell::default_options();
    options.width = 420;  // a dashboard card's width
    options.min_width = 420;
    options.height = 780;
    shell::Shell* shell = bench::window(error, options);
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    CardFrame few(*shell), many(*shell);
    few.state.contact_rows = rows(20);
    many.state.contact_rows = rows(1000);
    for (std::size_t i = 0; i <= k_typed.size(); ++i) {  // fonts and the layout cache
        frame_cost(*shell, few, i);
        frame_cost(*shell, many, i);
    }
    bench::Cost few_c, many_c, narrowed;
    long narrowed_frames = 0;
    std::size_t step = 0;
    for (auto _ : state) {
        few_c += frame_cost(*shell, few, step);
        const bench::Cost m = frame_cost(*shell, many, step);
        many_c += m;
        if (typed_at(step) >= k_narrowed) {
            narrowed += m;
            ++narrowed_frames;
        }
        ++step;
    }
    const double n = static_cast<double>(state.iterations());
    const double nn = static_cast<double>(std::max(1L, narrowed_frames));
    state.counters["rows_20_main_ms"] = few_c.main / n * 1e3;
    state.counters["rows_1000_main_ms"] = many_c.main / n * 1e3;
    state.counters["main_ratio"] = many_c.main / few_c.main;
    state.counters["rows_20_process_ms"] = few_c.process / n * 1e3;
    state.counters["rows_1000_process_ms"] = many_c.process / n * 1e3;
    state.counters["process_ratio"] = many_c.process / few_c.process;
    state.counters["rows_1000_narrowed_main_ms"] = narrowed.main / nn * 1e3;
    state.counters["rows_1000_narrowed_process_ms"] = narrowed.process / nn * 1e3;
}
BENCHMARK(ContactsFrameWhileFiltering)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
