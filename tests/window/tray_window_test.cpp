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

#include <gio/gio.h>

// Last: the X11 headers' macros (None, Status, ...) must not reach the ones above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* k_menu_iface = "com.canonical.dbusmenu";
constexpr double k_hidden_turns_per_second = 4;  // a turn every 250 ms while hidden

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

class TrayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
        ASSERT_TRUE(world.error.empty()) << world.error;
        display.reset(XOpenDisplay(world.display.c_str()));
        ASSERT_TRUE(display) << "no X display";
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

    // What the window manager sends when the user closes the window.
    void close_window() {
        Display* d = display.get();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, window, False, NoEventMask, &e);
        XFlush(d);
    }
    bool mapped() {
        XWindowAttributes a{};
        return XGetWindowAttributes(display.get(), window, &a) && a.map_state == IsViewable;
    }
    // Waits (polling the X server) until the window is mapped or not.
    bool wait_mapped(bool wanted, std::chrono::milliseconds limit = 10s) {
        const auto until = Clock::now() + limit;
        while (mapped() != wanted) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    // Clicks the tray menu's entry with this label, as the host does.
    void choose(const std::string& label) {
        GVariant* path = host->property(item, "Menu");
        ASSERT_TRUE(path);
        const std::string menu_path = g_variant_get_string(path, nullptr);
        g_variant_unref(path);
        std::string error;
        auto entries = host->menu(item, menu_path, error);
        ASSERT_TRUE(entries) << error;
        int id = -1;
        for (const auto& entry : *entries)
            if (entry.label == label) id = entry.id;
        ASSERT_GE(id, 0) << "no entry " << label;
        GVariant* r = host->call(item, menu_path, k_menu_iface, "Event",
                                 g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), error);
        ASSERT_TRUE(r) << error;
        g_variant_unref(r);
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
    std::unique_ptr<Display, DisplayCloser> display;
    std::unique_ptr<test::FakeTrayWatcher> host;
    test::FakeTrayWatcher::Item item;
    std::unique_ptr<test::RigClient> client;
    Window window = 0;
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
