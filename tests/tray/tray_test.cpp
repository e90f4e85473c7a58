/*
 * Checks the tray's own logic against a fake host, without a bus: its picture, the icon and menu
 * it asks for, and how host events become requests. The fake host has one queue for menu choices
 * and one for icon clicks, and the tray reads each on its own thread. A recognised event goes to
 * the requests channel and calls the repaint callback given to Tray::create. Because those threads
 * run beside the test, results are awaited with time limits.
 */
#include "tray/tray.hpp"

#include "support/fake_tray_host.hpp"
#include "support/log_count.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tarnwick::tray {
namespace {

using namespace std::chrono_literals;
using platform::TrayIconEvent;
using platform::TrayMenuEvent;

// Collects up to n requests and stops at the first one that takes longer than five seconds. A
// missing request thus gives a short list that fails the comparison, not a test that hangs.
std::vector<TrayRequest> take(Receiver<TrayRequest>& rx, std::size_t n) {
    std::vector<TrayRequest> out;
    while (out.size() < n)
        if (auto r = rx.recv_for(5s))
            out.push_back(*r);
        else
            break;
    return out;
}

TEST(Tray, PictureIsTheBuiltInRgbaIcon) {
    auto img = tray_picture();
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 64);
    ASSERT_EQ(img.pixels.size(), 64u * 64u * 4u);
    // Rows follow each other with four bytes a pixel, so px(6, 32) starts at (32 * 64 + 6) * 4 =
    // 8216.
    auto px = [&](int x, int y) { return &img.pixels[(static_cast<std::size_t>(y) * 64 + x) * 4]; };
    EXPECT_EQ(px(0, 0)[3], 0) << "rounded corner is transparent";
    EXPECT_EQ(px(6, 32)[3], 255);
    EXPECT_GT(px(6, 32)[2], px(6, 32)[1]) << "violet frame";
    EXPECT_EQ(px(20, 20)[0], 255) << "white bubble";
    EXPECT_EQ(px(32, 29)[0], px(6, 32)[0]) << "violet dot inside the bubble";
}

TEST(Tray, AsksTheHostForTheIconAndMenu) {
    test::FakeTrayHost host;
    auto tray = Tray::create(host, [] {});
    ASSERT_TRUE(tray);
    ASSERT_TRUE(host.spec);
    EXPECT_EQ(host.spec->tooltip, "Tarnwick");
    EXPECT_EQ(host.spec->picture.width, 64);
    ASSERT_EQ(host.spec->menu.size(), 3u);
    EXPECT_EQ(host.spec->menu[0].label, "Open Tarnwick");
    EXPECT_TRUE(host.spec->menu[1].id.empty()) << "separator";
    EXPECT_EQ(host.spec->menu[2].label, "Quit");
}

TEST(Tray, EventsBecomeRequestsEachWithARepaint) {
    test::FakeTrayHost host;
    // Atomic because the tray's threads raise it while the test reads it.
    std::atomic<int> repaints = 0;
    auto tray = Tray::create(host, [&] { ++repaints; });
    ASSERT_TRUE(tray);

    // Menu queue, in order; unknown items are ignored.
    host.menu.send({"open"});
    host.menu.send({"something-else"});
    host.menu.send({"quit"});
    // Taken before any click is sent, since two threads feed the channel and the order between the
    // queues would not be fixed.
    EXPECT_EQ(take(tray->requests, 2), (std::vector{TrayRequest::Show, TrayRequest::Quit}));

    // Each left, double or middle click: one Show. Other events: nothing.
    host.icon.send(TrayIconEvent::other);
    host.icon.send(TrayIconEvent::left_click);
    host.icon.send(TrayIconEvent::middle_click);
    host.icon.send(TrayIconEvent::other);
    host.icon.send(TrayIconEvent::left_double_click);
    EXPECT_EQ(take(tray->requests, 3), (std::vector{TrayRequest::Show, TrayRequest::Show, TrayRequest::Show}));
    EXPECT_FALSE(tray->requests.recv_for(100ms)) << "nothing for the ignored events";
    // Two menu requests and three clicks; the ignored events ask for no repaint either.
    EXPECT_EQ(repaints, 5);
}

TEST(Tray, NoHostMeansNoTrayAndALogLine) {
    test::FakeTrayHost host;
    host.failure = "no tray host (no StatusNotifierWatcher on the session bus)";
    test::LogCapture log("tray");
    EXPECT_FALSE(Tray::create(host, [] {}));
    EXPECT_EQ(test::count_containing(log, "no tray: no tray host"), 1);
}

TEST(Tray, ARequestAfterTheWindowIsGoneEndsItsThread) {
    test::FakeTrayHost host;
    std::atomic<int> repaints = 0;
    auto tray = Tray::create(host, [&] { ++repaints; });
    ASSERT_TRUE(tray);
    // Closed before the event is sent, so the thread finds out that nobody listens when it tries
    // to pass the request on.
    tray->requests.close();
    host.menu.send({"quit"});
    bool ended = false;
    // Waits up to 500 times 10 ms, about five seconds, for the thread to end.
    for (int i = 0; i < 500 && !ended; ++i) {
        ended = host.menu.is_closed();  // the thread dropped its end of the queue
        if (!ended) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(host.icon.is_closed()) << "the other thread waits for its own next event";
    // A request that could not be delivered must not ask for a repaint.
    EXPECT_EQ(repaints, 0);
}

}  // namespace
}  // namespace tarnwick::tray
