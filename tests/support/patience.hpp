// The bound a test's wait for an event is held to. A wait returns as soon as
// its event comes, so a long bound costs nothing on a quiet machine, and a
// machine loaded many times over still meets it. Bounds of a few seconds are
// left as they are: those are probes that expect the event may never come.
#pragma once

#include <algorithm>
#include <chrono>

namespace tarnwick::test {

inline std::chrono::milliseconds patient(std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    if (limit < 4s) return limit;
    return std::max<std::chrono::milliseconds>(limit * 4, 60s);
}

}  // namespace tarnwick::test
