/*
 * Every action becomes XTest or plain Xlib requests on one display connection, opened by the
 * constructor and closed by the destructor. Clicks by label or id first raise and focus the
 * client's window, then look the widget up and aim at its middle. Typing passes each character to
 * tap(), which finds the key and any Shift in the server's keyboard map. Requests may sit in
 * Xlib's buffer until a flush or sync, and ready() must be true before the other calls, which use
 * the connection directly.
 */
#include "support/x11_input.hpp"

#include <chrono>

// Last: the X11 headers' macros (None, Status, ...) must not reach the ones above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tarnwick::test {

using namespace std::chrono_literals;

X11Input::X11Input(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}

X11Input::~X11Input() {
    if (d_) XCloseDisplay(d_);
}

bool X11Input::ready() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return d_ && XTestQueryExtension(d_, &event, &error, &major, &minor);
}

void X11Input::front(RigClient& c) {
    const Window window = c.xid();
    XRaiseWindow(d_, window);
    XSetInputFocus(d_, window, RevertToParent, CurrentTime);
    XSync(d_, False);
}

void X11Input::click(unsigned long window, const RigWidget& target) {
    int x = 0, y = 0;
    Window child = 0;
    // XTest moves the pointer in root coordinates, so the window-relative middle is translated
    // first; edges 10 and 21 give 15.
    XTranslateCoordinates(d_, window, DefaultRootWindow(d_), static_cast<int>((target.x0 + target.x1) / 2),
                          static_cast<int>((target.y0 + target.y1) / 2), &x, &y, &child);
    // Motion comes first because a fake button event carries no position; -1 means the screen the
    // pointer is on.
    XTestFakeMotionEvent(d_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XFlush(d_);
}

bool X11Input::click(RigClient& c, const std::string& label) {
    front(c);
    auto target = c.control(label);
    if (!target) target = c.widget(label);
    if (!target) return false;
    click(c.xid(), *target);
    // Waits until the server has processed the click, not until the client has reacted to it.
    XSync(d_, False);
    return true;
}

bool X11Input::click_id(RigClient& c, const std::string& word) {
    front(c);
    auto target = c.widget_id(word);
    if (!target) return false;
    click(c.xid(), *target);
    XSync(d_, False);
    return true;
}

bool X11Input::click_into(RigClient& c, const std::string& field) {
    return click_id(c, field) && c.wait_focus(field, 10s);
}

void X11Input::type(const std::string& text, bool flush_now) {
    for (char ch : text) {
        // Letters and digits need no table: their keysyms equal their ASCII codes.
        KeySym sym = ch == '-'   ? XK_minus
                     : ch == '.' ? XK_period
                     : ch == '@' ? XK_at
                     : ch == ' ' ? XK_space
                     : ch == ',' ? XK_comma
                                 : static_cast<KeySym>(ch);
        tap(sym, 0, false);
    }
    if (flush_now) XFlush(d_);
}

// The server holds each press a millisecond after the last event: GLFW
// drops a second press of a key stamped with the same server time as its
// first (it takes it for the input method's duplicate), which no keyboard
// can make.
void X11Input::tap(unsigned long sym, unsigned long held, bool flush_now) {
    KeyCode code = XKeysymToKeycode(d_, sym);
    // Level 0 is the key's unshifted symbol: 'A' finds the key whose level 0 is 'a', so Shift is
    // added.
    bool shift = XkbKeycodeToKeysym(d_, code, 0, 0) != sym;
    KeyCode shift_code = XKeysymToKeycode(d_, XK_Shift_L);
    KeyCode held_code = held ? XKeysymToKeycode(d_, held) : 0;
    if (held_code) XTestFakeKeyEvent(d_, held_code, True, CurrentTime);
    if (shift) XTestFakeKeyEvent(d_, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, True, 1);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    // Modifiers come up after the key, in reverse order, so they cover its whole press.
    if (shift) XTestFakeKeyEvent(d_, shift_code, False, CurrentTime);
    if (held_code) XTestFakeKeyEvent(d_, held_code, False, CurrentTime);
    if (flush_now) XFlush(d_);
}

void X11Input::flush() { XFlush(d_); }
void X11Input::sync() { XSync(d_, False); }

}  // namespace tarnwick::test
