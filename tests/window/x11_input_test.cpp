// Signing in with real X11 pointer and key events (XTest): the path from the
// X server through GLFW into the fields, not the rig's injected input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "support/rig.hpp"
#include "support/x_input.hpp"

// Last: the X11 headers' macros (None, Status, ...) must not reach the ones above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}
  ]
})";

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

TEST(X11Input, SigningInWithRealPointerAndKeyEvents) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    test::XInput keys(world.display);
    ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    auto c = world.client("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_NE(c->xid(), 0u);
    ASSERT_TRUE(keys.click_into(*c, "sign-in-email")) << "the pointer's click did not reach the field";
    keys.type("ada");
    keys.tap(XK_Return);
    ASSERT_TRUE(c->wait_focus("sign-in-password", 10s)) << "Return did not move on to the password";
    EXPECT_EQ(c->widget_id("sign-in-email")->value, "ada");
    keys.type("secret-ada");
    keys.tap(XK_Return);
    ASSERT_TRUE(c->wait_screen("home"));
    auto login = world.service->wait_request("POST", "/login", 5s);
    ASSERT_TRUE(login);
    EXPECT_NE(login->body.find("\"ada\""), std::string::npos) << login->body;
}

// 300 characters with chords, typed at full speed into the composer: the X
// server gets every event at once and the window must take them all, in
// order, without waiting for more input to come.
TEST(X11Input, FastTypingWithChordsLandsWholeAndInOrder) {
    test::RigWorld world(R"({
      "accounts": [
        {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}
      ],
      "rooms": [{"id": 1, "name": "General", "owner": "ada"}]
    })");
    ASSERT_TRUE(world.error.empty()) << world.error;
    test::XInput keys(world.display);
    ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    auto c = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->open_room(1));
    ASSERT_TRUE(c->wait_screen("conversation"));
    ASSERT_TRUE(keys.click_into(*c, "composer-field"));

    // Typed, then all of it chosen with Ctrl+A and typed over: a line at a
    // time, each ended by Shift+Enter, each with a slip taken back.
    keys.type("this draft goes away", false);
    keys.tap(XK_a, XK_Control_L, false);
    std::string expected;
    int typed = 20;
    for (int line = 0; typed < 300; ++line) {
        const std::string words = "line " + std::to_string(line) + ", the quick brown fox jumps.";
        keys.type(words, false);
        keys.type("x", false);
        keys.tap(XK_BackSpace, 0, false);
        keys.tap(XK_Return, XK_Shift_L, false);
        expected += words + "\n";
        typed += static_cast<int>(words.size()) + 3;
    }
    keys.type("the end", false);
    expected += "the end";
    const auto sent_at = std::chrono::steady_clock::now();
    keys.sync();
    // Enter sends once everything typed before it has landed; nothing else
    // (no command of the rig) asks the window for frames meanwhile.
    keys.tap(XK_Return);
    auto chat = world.service->wait_frame_type("Chat", 30s);
    ASSERT_TRUE(chat) << "nothing was sent";
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent_at).count();
    std::printf("%d keys typed at once landed in %.2f s\n", typed + 7, took);
    auto j = nlohmann::json::parse(chat->text, nullptr, false);
    EXPECT_EQ(j.value("message", ""), expected);
}

// What a file manager sends when a drag of files crosses the window.
void send_drag(Display* d, Window w, const char* message, long types = 0) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, message, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(DefaultRootWindow(d));  // the drag's source
    if (std::string(message) == "XdndEnter") {
        e.xclient.data.l[1] = 5L << 24;  // protocol version
        e.xclient.data.l[2] = types;
    } else if (std::string(message) == "XdndPosition") {
        e.xclient.data.l[2] = (200L << 16) | 200L;  // root coordinates
        e.xclient.data.l[3] = CurrentTime;
        e.xclient.data.l[4] = static_cast<long>(XInternAtom(d, "XdndActionCopy", False));
    }
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

TEST(X11Input, TheDropHintShowsWhileFilesAreDraggedOverTheWindow) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(world.display.c_str()));
    ASSERT_TRUE(display) << "no X display";
    auto c = world.client("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_TRUE(c->sign_in("ada", "secret-ada"));
    ASSERT_TRUE(c->wait_screen("home"));
    const Window window = c->xid();
    Display* d = display.get();

    const long files = static_cast<long>(XInternAtom(d, "text/uri-list", False));
    send_drag(d, window, "XdndEnter", files);
    send_drag(d, window, "XdndPosition");
    ASSERT_TRUE(c->wait("Open a conversation to attach files", 10s)) << "no hint while files are over the window";
    send_drag(d, window, "XdndLeave");
    ASSERT_TRUE(c->wait_gone("Open a conversation to attach files", 10s));

    // A drag of text alone is no file drag.
    send_drag(d, window, "XdndEnter", static_cast<long>(XInternAtom(d, "text/plain", False)));
    send_drag(d, window, "XdndPosition");
    ASSERT_TRUE(c->ok("notice after the text drag"));
    ASSERT_TRUE(c->wait("after the text drag"));
    EXPECT_FALSE(c->widget("Open a conversation to attach files"));
    send_drag(d, window, "XdndLeave");
}

}  // namespace
}  // namespace tarnwick
