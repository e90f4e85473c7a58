// What a frame of the Contacts card costs with 1,000 contacts against 20
// while the filter is being typed (each frame the filter grows by a letter,
// then starts again), in a real window (software GL under Xvfb counts too).
// The counters give both frame times and their ratio, measured in the same
// run. Needs DISPLAY (e.g. Xvfb) and, for software GL, LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "bench_window.hpp"
#include "ui/home/home.hpp"
#include "ui/kit/panels.hpp"

namespace {

using namespace tarnwick;

constexpr std::string_view k_typed = "person";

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

double frame_seconds(shell::Shell& shell, CardFrame& frame, std::size_t typed) {
    frame.state.contact_filter = std::string(k_typed.substr(0, typed % (k_typed.size() + 1)));
    return bench::frame_wall(shell, frame);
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
        frame_seconds(*shell, few, i);
        frame_seconds(*shell, many, i);
    }
    double few_s = 0, many_s = 0;
    std::size_t typed = 0;
    for (auto _ : state) {
        few_s += frame_seconds(*shell, few, typed);
        many_s += frame_seconds(*shell, many, typed);
        ++typed;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows_20_ms"] = few_s / n * 1e3;
    state.counters["rows_1000_ms"] = many_s / n * 1e3;
    state.counters["ratio"] = many_s / few_s;
}
BENCHMARK(ContactsFrameWhileFiltering)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
