// Closing to the tray and quitting from it, with a real window and a tray
// host on a private session bus: the window manager's close (WM_DELETE_WINDOW)
// hides the window while the process keeps running and its loop only turns
// four times a second; the tray's "Open Tarnwick" shows it again; the tray's
// Quit ends the process at once, shown or hidden.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/fake_tray_watcher.hpp"
#include "support/idle.hpp"
#include "support/rig.hpp"
#include "support/session_bus.hpp"
#include "support/x_input.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double k_hidden_turns_per_second = 4;  // a turn every 250 ms while hidden

class TrayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
        ASSERT_TRUE(world.error.empty()) << world.error;
        ASSERT_TRUE(x.ok()) << "no X display";
        host = std::make_unique<test::FakeTrayWatcher>(bus.address);
        ASSERT_TRUE(host->ok()) << host->error();
        client = world.client("ada", "1180x780", {{"DBUS_SESSION_BUS_ADDRESS", bus.address}});
        ASSERT_TRUE(client && client->wait_screen("sign-in"));
        auto items = host->wait_for(1, 10s);
        ASSERT_EQ(items.size(), 1u) << "the client's icon registered with the tray host";
        item = items[0];
        window = client->xid();
        ASSERT_NE(window, 0u);
    }

    void close_window() { x.close_window(window); }
    bool wait_mapped(bool wanted) { return x.wait_mapped(window, wanted); }
    void choose(const std::string& label) {
        const std::string why = host->choose(item, label);
        ASSERT_TRUE(why.empty()) << why;
    }
    // Chooses Quit and waits for the process to end; how long it took.
    std::optional<double> quit_from_tray() {
        const auto asked = Clock::now();
        choose("Quit");
        auto status = client->process().wait_exit(10s);
        if (!status) return std::nullopt;
        EXPECT_EQ(*status, 0);
        return std::chrono::duration<double>(Clock::now() - asked).count();
    }

    const test::SessionBus& bus = test::private_session_bus();
    test::RigWorld world{R"({"accounts": [
        {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}]})"};
    test::XInput x{world.display};
    std::unique_ptr<test::FakeTrayWatcher> host;
    test::FakeTrayWatcher::Item item;
    std::unique_ptr<test::RigClient> client;
    unsigned long window = 0;
};

TEST_F(TrayWindow, ClosingHidesTheWindowTheProcessRunsOnQuietlyAndOpenShowsItAgain) {
    ASSERT_TRUE(wait_mapped(true));
    close_window();
    ASSERT_TRUE(wait_mapped(false)) << "the window is still shown";
    EXPECT_FALSE(client->process().wait_exit(0ms)) << "the process ended on the close";

    auto hidden = test::measure_idle(*client, "hidden in the tray");
    ASSERT_TRUE(hidden) << "the hidden client does not answer";
    EXPECT_EQ(hidden->run, 0) << "a hidden window lays out no frame";
    EXPECT_EQ(hidden->drawn, 0);
    EXPECT_LE(hidden->turns, test::allowed_frames(hidden->seconds, k_hidden_turns_per_second));
    EXPECT_GE(hidden->turns, hidden->seconds * 2) << "the channels are not served while hidden";

    choose("Open Tarnwick");
    ASSERT_TRUE(wait_mapped(true)) << "Open did not show the window";
    EXPECT_TRUE(client->wait_screen("sign-in"));
    ASSERT_TRUE(client->shot("tray-shown-again"));

    // Closed again, then Quit from the tray while hidden: it ends.
    close_window();
    ASSERT_TRUE(wait_mapped(false));
    auto took = quit_from_tray();
    ASSERT_TRUE(took) << "Quit did not end the hidden client";
    std::printf("tray Quit while hidden: the process ended after %.3f s\n", *took);
}

// A shown window on a screen with no timers sleeps until something comes:
// the tray's Quit must wake it.
TEST_F(TrayWindow, QuitFromTheTrayEndsAShownWindowAtOnce) {
    ASSERT_TRUE(wait_mapped(true));
    auto quiet = test::measure_idle(*client, "sign-in, with a tray", 1s, 500ms);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->turns, 0) << "the loop is not asleep";
    auto took = quit_from_tray();
    ASSERT_TRUE(took) << "Quit did not end the client";
    std::printf("tray Quit while shown: the process ended after %.3f s\n", *took);
}

}  // namespace
}  // namespace tarnwick
