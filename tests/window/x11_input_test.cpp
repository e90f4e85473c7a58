// Signing in with real X11 pointer and key events (XTest): the path from the
// X server through GLFW into the fields, not the rig's injected input.
#include <gtest/gtest.h>

#include <memory>

#include "support/real_input.hpp"
#include "support/rig.hpp"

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
    test::RealInput keys(world.display);
    ASSERT_TRUE(keys.ready()) << keys.error();
    auto c = world.client("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    const unsigned long window = c->xid();
    ASSERT_NE(window, 0u);
    keys.focus(window);

    auto email = c->widget_id("sign-in-email");
    ASSERT_TRUE(email);
    keys.click(window, *email);
    ASSERT_TRUE(c->wait_focus("sign-in-email", 10s)) << "the pointer's click did not reach the field";
    keys.type("ada");
    keys.tap("Return");
    ASSERT_TRUE(c->wait_focus("sign-in-password", 10s)) << "Return did not move on to the password";
    EXPECT_EQ(c->widget_id("sign-in-email")->value, "ada");
    keys.type("secret-ada");
    keys.tap("Return");
    ASSERT_TRUE(c->wait_screen("home"));
    auto login = world.service->wait_request("POST", "/login", 5s);
    ASSERT_TRUE(login);
    EXPECT_NE(login->body.find("\"ada\""), std::string::npos) << login->body;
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
