// The repaint scheduler: the earliest deadline wins and a sleeping loop is
// woken when a request moves its deadline earlier.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ui/kit/repaint.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;
using namespace std::chrono_literals;

struct WakerGuard {
    ~WakerGuard() {
        kit::set_waker({});
        kit::take_repaint_due(kit::Clock::time_point::max());
    }
};

TEST(Repaint, EarliestDeadlineWinsAndWakesTheLoop) {
    WakerGuard guard;
    kit::take_repaint_due(kit::Clock::time_point::max());
    int wakes = 0;
    kit::set_waker([&] { ++wakes; });
    EXPECT_FALSE(kit::next_deadline());

    const auto before = kit::Clock::now();
    kit::repaint_after(10s);
    EXPECT_EQ(wakes, 1);
    kit::repaint_after(20s);  // later: changes nothing
    EXPECT_EQ(wakes, 1);
    ASSERT_TRUE(kit::next_deadline());
    EXPECT_LT(*kit::next_deadline(), before + 11s);
    // From another thread, earlier: the loop must wait anew.
    std::thread([] { kit::repaint_after(1s); }).join();
    EXPECT_EQ(wakes, 2);
    EXPECT_LT(*kit::next_deadline(), before + 2s);

    EXPECT_FALSE(kit::take_repaint_due(kit::Clock::now())) << "due before its time";
    EXPECT_TRUE(kit::take_repaint_due(kit::Clock::now() + 2s));
    EXPECT_FALSE(kit::next_deadline()) << "the deadline was not taken with the frame";

    kit::request_repaint();
    EXPECT_EQ(wakes, 3);
    EXPECT_TRUE(kit::take_repaint_due(kit::Clock::now()));
    EXPECT_FALSE(kit::take_repaint_due(kit::Clock::now()));
}

}  // namespace
}  // namespace tarnwick
