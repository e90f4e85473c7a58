// Scrolling a room of 10,000 lines in a shown window through the real frame
// loop: real X11 wheel notches (XTest) come at a steady pace, up the list and
// back down, and every frame the loop shows meanwhile is timed: frames a
// second, the longest gap between two shown frames, and CPU per frame in the
// process (the software rasteriser's threads too) and on the main thread.
// Needs DISPLAY (e.g. Xvfb) and, for software GL, LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench_window.hpp"
#include "room_lines.hpp"
#include "support/real_input.hpp"

namespace {

using namespace tarnwick;
using Clock = std::chrono::steady_clock;

// The signed-in room, closed by its frame step once the time is up.
struct Scrolling final : shell::Application {
    bench::SignedInFrame room;
    Clock::time_point until = Clock::time_point::max();
    explicit Scrolling(shell::Shell& shell) : room(shell) {}
    void logic(shell::Shell& shell) override {
        if (Clock::now() >= until) shell.close();
    }
    void ui(shell::Shell& shell) override { room.ui(shell); }
};

struct Shown {
    Clock::time_point at;
    double main = 0, process = 0;
};

void ScrollTenThousandLines(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    icons::texture_cache();  // outlives the window, as bench::window keeps it
    shell::WindowOptions options = shell::default_options();
    options.visible = true;
    options.width = 1180;
    options.height = 780;
    std::string error;
    auto shell = shell::Shell::open(options, error);
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    theme::apply();
    test::RealInput x(display);
    if (!x.ready()) {
        state.SkipWithError(x.error().c_str());
        return;
    }
    Scrolling app(*shell);
    app.room.open_general();
    app.room.state.room_msgs = bench::room_lines(10000, false);
    app.room.state.jump_bottom = true;
    app.room.state.at_bottom = true;
    app.room.state.settle_frames = 3;
    for (int i = 0; i < 10; ++i) shell->frame(app);
    x.move(shell->x11_window(), 590, 400);

    std::vector<Shown> shown;
    shown.reserve(4096);
    shell->before_present = [&] { shown.push_back({Clock::now(), bench::thread_seconds(), bench::cpu_seconds()}); };

    // A notch every 12 ms, faster than frames are shown, so that every
    // frame has moved: 3 s up the list, 3 s back down.
    constexpr auto k_each = std::chrono::milliseconds(12);
    constexpr auto k_way = std::chrono::seconds(3);
    double fps = 0, worst_gap = 0, main_ms = 0, process_ms = 0;
    long frames = 0, notches = 0;
    for (auto _ : state) {
        shown.clear();
        Clock::time_point first{}, last{};
        app.until = Clock::now() + 2 * k_way + std::chrono::seconds(2);
        std::thread wheel([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the loop is waiting by then
            first = Clock::now();
            auto next = first;
            for (int way : {1, -1}) {
                const auto end = Clock::now() + k_way;
                while (Clock::now() < end) {
                    x.wheel(way);
                    ++notches;
                    next += k_each;
                    std::this_thread::sleep_until(next);
                }
            }
            last = Clock::now();
        });
        shell->run(app);
        wheel.join();
        shell->cancel_close();
        // The frames shown while the notches came.
        std::vector<Shown> in;
        for (const Shown& s : shown)
            if (s.at >= first && s.at <= last) in.push_back(s);
        if (in.size() < 2) {
            state.SkipWithError("no frames were shown while the wheel turned");
            return;
        }
        const double span = std::chrono::duration<double>(in.back().at - in.front().at).count();
        fps = static_cast<double>(in.size() - 1) / span;
        for (std::size_t i = 1; i < in.size(); ++i)
            worst_gap = std::max(worst_gap, std::chrono::duration<double, std::milli>(in[i].at - in[i - 1].at).count());
        const double n = static_cast<double>(in.size() - 1);
        main_ms = (in.back().main - in.front().main) / n * 1e3;
        process_ms = (in.back().process - in.front().process) / n * 1e3;
        frames += static_cast<long>(in.size());
    }
    shell->before_present = nullptr;
    state.counters["frames_per_s"] = fps;
    state.counters["worst_gap_ms"] = worst_gap;
    state.counters["main_ms_per_frame"] = main_ms;
    state.counters["process_ms_per_frame"] = process_ms;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["notches"] = static_cast<double>(notches);
}
BENCHMARK(ScrollTenThousandLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
