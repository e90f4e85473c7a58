// What a real client does while nothing happens: the frames it runs and
// draws and the processor time it takes, process and main thread, over a
// quiet stretch of time. A report line per scene goes to stdout.
#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "support/rig.hpp"

namespace tarnwick::test {

struct IdleFigures {
    double seconds = 0;
    long turns = 0;          // turns of the loop (the frame step ran)
    long run = 0;            // frames run (logic and screens)
    long drawn = 0;          // frames drawn to the window
    double process_cpu = 0;  // % of one core
    double main_cpu = 0;     // % of one core, the main thread alone
};

// User and system time of /proc/<pid>/stat or /proc/<pid>/task/<tid>/stat, in seconds.
double cpu_seconds(const std::string& stat_path);

// How long a quiet stretch lasts: TARNWICK_IDLE_SECONDS, else 3 s.
std::chrono::milliseconds idle_window();

// Lets the client settle for `settle`, then counts over `window`; nothing
// when the client did not answer. Prints "idle <scene>: ..." as it goes.
std::optional<IdleFigures> measure_idle(RigClient& c, const std::string& scene,
                                        std::chrono::milliseconds window = idle_window(),
                                        std::chrono::milliseconds settle = std::chrono::seconds(2));

// The most frames a quiet stretch of `seconds` may take with timers firing
// `per_second` in all, one frame of slack for where the stretch falls.
long allowed_frames(double seconds, double per_second);

}  // namespace tarnwick::test
