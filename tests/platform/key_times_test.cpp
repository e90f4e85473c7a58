// The time a key press is given when it shares a millisecond with the press
// before it: the next one after that press's, across the server clock's wrap.
#include "platform/key_times.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(KeyTimes, APressNotAfterThePreviousOneGetsTheNextMillisecond) {
    struct Case {
        unsigned long last, time, given;
    };
    const Case cases[] = {
        {1000, 1001, 1001},                // later: kept
        {1000, 1000, 1001},                // same millisecond: the next one
        {1002, 1000, 1003},                // behind presses moved on earlier in a burst
        {0xFFFFFFFF, 0xFFFFFFFF, 0},       // the 32-bit server clock wraps
        {0xFFFFFFFF, 3, 3},                // after the wrap, still later
        {5, 0xFFFFFFF0, 6},                // before the wrap is earlier than after it
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::key_press_time(c.last, c.time), c.given) << c.last << " then " << c.time;
}

}  // namespace
}  // namespace tarnwick
