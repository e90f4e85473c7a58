/*
 * Tests the notification logic against a fake notifier, without a bus. message_received posts
 * before it returns, so its notes can be read at once, whereas request_permission does its check
 * on another thread and its effects have to be polled for with eventually. Log lines are counted
 * to show that a lasting problem is reported once and a failed post each time.
 */
#include "notify/notify.hpp"

#include "support/fake_notifier.hpp"
#include "support/log_count.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarnwick::notify {
namespace {

using namespace std::chrono_literals;
using test::FakeNotifier;
using test::LogCapture;

struct NotifyFake : ::testing::Test {
    std::shared_ptr<FakeNotifier> fake = std::make_shared<FakeNotifier>();
    std::shared_ptr<platform::Notifier> previous;
    void SetUp() override { previous = use_notifier(fake); }
    // gtest runs this even after a failed assertion in the test body, so the fake never stays
    // installed for the next test.
    void TearDown() override { use_notifier(previous); }
};

// Polls `done` for up to five seconds (work that runs on its own thread).
template <typename F>
bool eventually(F done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look after the final sleep, so work that finished during it still counts.
    return done();
}

TEST_F(NotifyFake, PostsTitleCutBodyAndAppName) {
    auto [tx, rx] = make_channel<Activation>();
    // 150 characters go in and 140 are expected; the three blanks below count as no text and give
    // the fixed phrase.
    message_received("Ada", std::string(150, 'x'), tx);
    message_received("Room", "   ", tx);
    auto notes = fake->notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].app_name, "Tarnwick");
    EXPECT_EQ(notes[0].title, "Ada");
    EXPECT_EQ(notes[0].body, std::string(140, 'x'));
    EXPECT_EQ(notes[1].body, "Sent an attachment");
}

TEST_F(NotifyFake, ClickSendsOneActivationToItsOwnChannel) {
    auto [tx_a, rx_a] = make_channel<Activation>();
    auto [tx_b, rx_b] = make_channel<Activation>();
    message_received("a", "first", tx_a);
    message_received("b", "second", tx_b);
    // Notes are numbered from zero in posting order, so 1 is the note titled "b", and only the
    // channel passed with that note may receive anything.
    fake->click(1);
    EXPECT_FALSE(rx_a.try_recv()) << "the other notification was not clicked";
    EXPECT_TRUE(rx_b.try_recv());
    EXPECT_FALSE(rx_b.try_recv());
}

TEST_F(NotifyFake, ClickAfterTheWindowIsGoneIsHarmless) {
    auto [tx, rx] = make_channel<Activation>();
    message_received("a", "b", tx);
    // Closed before the click, so the activation has no receiver; the test passes if the click
    // neither throws nor crashes.
    rx.close();
    fake->click(0);
    SUCCEED();
}

TEST_F(NotifyFake, NoServerMeansNotEnabledLoggedOnce) {
    LogCapture log("notify");
    // A text here is the reason for a failed check, and it must be set before the request, which
    // reads it on another thread.
    fake->check_result = "no notification server on the session bus";
    request_permission();
    ASSERT_TRUE(eventually([&] { return test::count_containing(log, "not enabled") == 1; }));
    request_permission();
    // The second check has run by now, but a line logged after it might still be on its way, hence
    // the short sleep.
    ASSERT_TRUE(eventually([&] { return fake->checks() == 2; }));
    std::this_thread::sleep_for(50ms);  // room for a wrong second line to show up
    auto [tx, rx] = make_channel<Activation>();
    message_received("a", "b", tx);
    message_received("c", "d", tx);
    // After a failed check messages are dropped quietly: nothing is posted, and the two calls add
    // no line to the log.
    EXPECT_TRUE(fake->notes().empty());
    EXPECT_EQ(test::count_containing(log, "notifications: not enabled: no notification server"), 1);
}

TEST_F(NotifyFake, ServerPresentAllowsAndFailuresAreLoggedPerAttempt) {
    LogCapture log("notify");
    request_permission();
    // Waiting for the verdict first makes sure that the posts below are really attempted; each of
    // the two then fails and logs its own line.
    ASSERT_TRUE(eventually([&] { return test::count_containing(log, "notifications: allowed") == 1; }));
    fake->post_failure = "server went away";
    auto [tx, rx] = make_channel<Activation>();
    message_received("a", "b", tx);
    message_received("a", "b", tx);
    EXPECT_EQ(test::count_containing(log, "could not show a notification: server went away"), 2);
}

}  // namespace
}  // namespace tarnwick::notify
