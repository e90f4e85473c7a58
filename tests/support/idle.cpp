/*
 * Reads frame counters and CPU times at both ends of a sleep and turns the differences into
 * figures for one idle client. The counters come from the client's answer to a command, the CPU
 * times from its /proc stat files. The CPU readings sit inside the two counter readings, which
 * keeps most of the work of answering out of them.
 */
#include "support/idle.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tarnwick::test {
namespace {

using Clock = std::chrono::steady_clock;


struct Counts {
    long turns = 0, run = 0, drawn = 0;
};

std::optional<Counts> frames(RigClient& c) {
    std::istringstream answer(c.command("frames"));
    std::string word;
    Counts n;
    // An answer that is empty, short or starts with another word gives nothing.
    if (!(answer >> word >> n.turns >> n.run >> n.drawn) || word != "frames") return std::nullopt;
    return n;
}

}  // namespace

double cpu_seconds(const std::string& stat_path) {
    std::ifstream in(stat_path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces or ")", so fields are counted from the last
    // one: two characters on is field 3, where `i` starts.
    const auto close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::chrono::milliseconds idle_window() {
    // atof gives 0 for text that is no number, so that, 0 and negatives fall through to the
    // default; "0.5" gives 500 ms.
    if (const char* s = std::getenv("TARNWICK_IDLE_SECONDS"))
        if (double v = std::atof(s); v > 0) return std::chrono::milliseconds(static_cast<long>(v * 1000));
    return std::chrono::seconds(3);
}

std::optional<IdleFigures> measure_idle(RigClient& c, const std::string& scene, std::chrono::milliseconds window,
                                        std::chrono::milliseconds settle) {
    const pid_t pid = c.process().pid();
    const std::string process_stat = "/proc/" + std::to_string(pid) + "/stat";
    const std::string main_stat = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
    // Measuring a quiet window is the point here: the stretch is the measure.
    std::this_thread::sleep_for(settle);
    auto before = frames(c);
    if (!before) return std::nullopt;
    const auto t0 = Clock::now();
    const double p0 = cpu_seconds(process_stat), m0 = cpu_seconds(main_stat);
    std::this_thread::sleep_for(window);
    const double p1 = cpu_seconds(process_stat), m1 = cpu_seconds(main_stat);
    // The real elapsed time is the divisor, as a sleep may last longer than asked.
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    auto after = frames(c);
    if (!after) return std::nullopt;
    IdleFigures f;
    f.seconds = seconds;
    // Counting is answered by the frame step and draws nothing; the second
    // count's own turn is left out.
    f.turns = std::max(0L, after->turns - before->turns - 1);
    f.run = after->run - before->run;
    f.drawn = after->drawn - before->drawn;
    // 0.06 s of CPU over 3 s is 2 %; several busy threads can take the process past 100.
    f.process_cpu = 100.0 * (p1 - p0) / seconds;
    f.main_cpu = 100.0 * (m1 - m0) / seconds;
    std::printf("idle %s: %.1f s, %ld turns, %ld frames run, %ld drawn, CPU %.1f %% (main thread %.1f %%)\n",
                scene.c_str(), f.seconds, f.turns, f.run, f.drawn, f.process_cpu, f.main_cpu);
    std::fflush(stdout);
    return f;
}

long allowed_frames(double seconds, double per_second) {
    // 3.2 s at 2 a second is 6.4, rounded up to 7, plus 1 makes 8.
    return static_cast<long>(std::ceil(seconds * per_second)) + 1;
}

}  // namespace tarnwick::test
