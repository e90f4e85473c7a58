// The repaint scheduler: the earliest deadline wins and a sleeping loop is
// woken when a request moves its deadline earlier.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/repaint.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

struct WakerGuard {
    ~WakerGuard() {
        repaint::set_waker({});
        repaint::take_due(repaint::Clock::time_point::max());
    }
};

TEST(Repaint, EarliestDeadlineWinsAndWakesTheLoop) {
    WakerGuard guard;
    repaint::take_due(repaint::Clock::time_point::max());
    int wakes = 0;
    repaint::set_waker([&] { ++wakes; });
    EXPECT_FALSE(repaint::next_deadline());

    const auto before = repaint::Clock::now();
    repaint::after(10s);
    EXPECT_EQ(wakes, 1);
    repaint::after(20s);  // later: changes nothing
    EXPECT_EQ(wakes, 1);
    ASSERT_TRUE(repaint::next_deadline());
    EXPECT_LT(*repaint::next_deadline(), before + 11s);
    // From another thread, earlier: the loop must wait anew.
    std::thread([] { repaint::after(1s); }).join();
    EXPECT_EQ(wakes, 2);
    EXPECT_LT(*repaint::next_deadline(), before + 2s);

    EXPECT_FALSE(repaint::take_due(repaint::Clock::now())) << "due before its time";
    EXPECT_TRUE(repaint::take_due(repaint::Clock::now() + 2s));
    EXPECT_FALSE(repaint::next_deadline()) << "the deadline was not taken with the frame";

    repaint::request();
    EXPECT_EQ(wakes, 3);
    EXPECT_TRUE(repaint::take_due(repaint::Clock::now()));
    EXPECT_FALSE(repaint::take_due(repaint::Clock::now()));
}

}  // namespace
}  // namespace tarnwick
