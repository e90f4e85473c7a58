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

// The loop's own requests are taken with the frame that follows its step; a
// request from another thread may announce news that landed after the step
// read its channel, so it stays for the next turn, which serves it.
TEST(Repaint, ARequestFromAnotherThreadOutlivesTheStepItMayHaveMissed) {
    WakerGuard guard;
    repaint::take_due(repaint::Clock::time_point::max());
    int wakes = 0;
    repaint::set_waker([&] { ++wakes; });  // this thread is the loop's

    repaint::request();
    EXPECT_TRUE(repaint::next_deadline()) << "the loop must not sleep past its own request";
    EXPECT_TRUE(repaint::take_due_after_step(repaint::Clock::now()));
    EXPECT_FALSE(repaint::take_due_after_step(repaint::Clock::now()));
    EXPECT_FALSE(repaint::next_deadline());

    const int woken_before = wakes;
    std::thread([] { repaint::request(); }).join();
    EXPECT_EQ(wakes, woken_before + 1);
    EXPECT_TRUE(repaint::take_due_after_step(repaint::Clock::now())) << "this frame is drawn";
    EXPECT_TRUE(repaint::take_due_after_step(repaint::Clock::now())) << "and the request still stands";
    const auto next = repaint::next_deadline();
    ASSERT_TRUE(next);
    EXPECT_LE(*next, repaint::Clock::now()) << "the loop goes on at once";
    EXPECT_TRUE(repaint::take_due(repaint::Clock::now())) << "taken before the next step";
    EXPECT_FALSE(repaint::take_due_after_step(repaint::Clock::now()));
}

// What changes some time after the connection's last sign of life waits for
// that time after the newest one: a keep-alive answer puts it off without a
// frame, however often it comes.
TEST(Repaint, ADeadlineCountedFromAnAnchorMovesWithIt) {
    WakerGuard guard;
    repaint::take_due(repaint::Clock::time_point::max());
    const auto t0 = repaint::Clock::now();
    repaint::after_anchor(repaint::Anchor::SignOfLife, t0, 11s);
    ASSERT_TRUE(repaint::next_deadline());
    EXPECT_EQ(*repaint::next_deadline(), t0 + 11s);
    repaint::after(40s);
    EXPECT_EQ(*repaint::next_deadline(), t0 + 11s) << "the earliest of both is waited for";

    for (int ping = 1; ping <= 4; ++ping) {
        repaint::move_anchor(repaint::Anchor::SignOfLife, t0 + ping * 5s);
        EXPECT_FALSE(repaint::take_due(t0 + ping * 5s + 10s)) << "due although answer " << ping << " came";
    }
    EXPECT_EQ(*repaint::next_deadline(), t0 + 31s);
    EXPECT_TRUE(repaint::take_due(t0 + 31s));
    EXPECT_GE(*repaint::next_deadline(), t0 + 40s) << "the plain deadline outlives the anchored one";
    EXPECT_LT(*repaint::next_deadline(), t0 + 41s);
    EXPECT_TRUE(repaint::take_due(t0 + 41s));
    EXPECT_FALSE(repaint::next_deadline()) << "a deadline was not taken with its frame";

    repaint::move_anchor(repaint::Anchor::SignOfLife, t0 + 40s);
    EXPECT_FALSE(repaint::next_deadline()) << "moving an anchor sets no deadline of its own";
}

}  // namespace
}  // namespace tarnwick
