// Several coroutines waiting on one wakeup, as each live write's guard does
// on the link's stop wakeup: a waiter whose work is done leaves at once,
// instead of the waiters cancelling each other's timers in a busy loop until
// a deadline passes.
#include "net/wakeup.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <memory>

namespace tarnwick::net {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Wakeup, AWaiterWhoseWorkIsDoneLeavesThoughAnotherWaitsOnTheSameWakeup) {
    asio::io_context io;
    Wakeup wake(asio::make_strand(io.get_executor()));
    auto done = std::make_shared<bool>(false);
    int looks = 0;
    std::optional<Clock::time_point> first_left, second_left;
    const auto start = Clock::now();
    // The first waiter's work ends while it waits; the second starts after.
    asio::co_spawn(wake.strand(), [&]() -> asio::awaitable<void> {
        while (!*done) {
            ++looks;
            co_await wake.wait_until(Clock::now() + 5s);
        }
        first_left = Clock::now();
    }, asio::detached);
    asio::co_spawn(wake.strand(), [&]() -> asio::awaitable<void> {
        *done = true;
        co_await wake.wait_until(Clock::now() + 300ms);
        second_left = Clock::now();
    }, asio::detached);
    io.run_for(10s);
    ASSERT_TRUE(first_left && second_left);
    EXPECT_LT(*first_left - start, 200ms) << "the first waiter left before the second's deadline";
    EXPECT_LE(looks, 3) << "no busy loop between the two waiters";
    EXPECT_GE(*second_left - start, 300ms) << "the second still waited for its deadline";
}

TEST(Wakeup, ANotifyEndsTheWaitAndADeadlineSaysSo) {
    asio::io_context io;
    Wakeup wake(asio::make_strand(io.get_executor()));
    std::optional<bool> notified, timed_out;
    asio::co_spawn(wake.strand(), [&]() -> asio::awaitable<void> {
        notified = co_await wake.wait_until(Clock::now() + 5s);
        timed_out = co_await wake.wait_until(Clock::now() + 50ms);
    }, asio::detached);
    wake.notify();
    io.run_for(10s);
    EXPECT_EQ(notified, true);
    EXPECT_EQ(timed_out, false);
}

}  // namespace
}  // namespace tarnwick::net
