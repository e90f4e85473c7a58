/*
 * Pointer, keyboard and window-manager actions go out over one X connection, and the constructor
 * records whether it opened and offers XTest; ok() must hold before the rest is used. Clicks bring
 * the client's window up and translate the widget's middle to root coordinates, while type() feeds
 * tap() one character at a time. The pace in hold_ shapes the delays tap() attaches to its events,
 * which the server waits out, not the caller. The window queries ask the server directly, and
 * wait_mapped() polls them.
 */
#include "support/x_input.hpp"

#include <thread>

// Last: the X11 headers' macros (None, Status, ...) must not reach the ones above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tarnwick::test {

using namespace std::chrono_literals;

XInput::XInput(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    int event = 0, error = 0, major = 0, minor = 0;
    xtest_ = d_ && XTestQueryExtension(d_, &event, &error, &major, &minor);
}

XInput::~XInput() {
    if (d_) XCloseDisplay(d_);
}

void XInput::bring_up(RigClient& c) {
    const Window window = c.xid();
    XRaiseWindow(d_, window);
    XSetInputFocus(d_, window, RevertToParent, CurrentTime);
    XSync(d_, False);
}

void XInput::click(RigClient& c, const RigWidget& target) {
    bring_up(c);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d_, c.xid(), DefaultRootWindow(d_), static_cast<int>((target.x0 + target.x1) / 2),
                          static_cast<int>((target.y0 + target.y1) / 2), &x, &y, &child);
    XTestFakeMotionEvent(d_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XFlush(d_);
}

void XInput::double_click(RigClient& c, const RigWidget& target) {
    click(c, target);
    // The pointer still rests where click() left it, so a second press and release without motion
    // completes the pair.
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XFlush(d_);
}

bool XInput::click_into(RigClient& c, const std::string& field) {
    // The lookup comes before the click, so a missing field leaves window order and focus as they
    // were.
    auto target = c.widget_id(field);
    if (!target) return false;
    click(c, *target);
    return c.wait_focus(field, 10s);
}

void XInput::type(const std::string& text, bool flush) {
    for (char ch : text) {
        KeySym sym = ch == '-'    ? XK_minus
                     : ch == '.'  ? XK_period
                     : ch == '@'  ? XK_at
                     : ch == ' '  ? XK_space
                     : ch == ','  ? XK_comma
                     : ch == '!'  ? XK_exclam
                     : ch == '?'  ? XK_question
                     : ch == '\'' ? XK_apostrophe
                                  : static_cast<KeySym>(ch);
        // Events are buffered without a flush per character; one flush at the end sends what
        // remains.
        tap(sym, 0, false);
    }
    if (flush) XFlush(d_);
}

// Sent as an auto-typer does unless a hand's pace is set: every event at
// once, with no hold, so a chord's modifier and key carry the same server
// time.
void XInput::tap(unsigned long keysym, unsigned long held, bool flush) {
    const KeySym sym = keysym;
    KeyCode code = XKeysymToKeycode(d_, sym);
    bool shift = XkbKeycodeToKeysym(d_, code, 0, 0) != sym;
    KeyCode shift_code = XKeysymToKeycode(d_, XK_Shift_L);
    KeyCode held_code = held ? XKeysymToKeycode(d_, static_cast<KeySym>(held)) : 0;
    // XTest's delay: the server waits this long before it takes the event.
    const unsigned long hold = static_cast<unsigned long>(hold_.count());
    const unsigned long gap = hold / 3;  // between a modifier and its key
    // With a hold of 60 ms, gap is 20 and between is 21: for 'A', Shift goes down after 21, the
    // key after 20, the key up after 60 and Shift up after 20. The added 1 keeps a pause before
    // each key even when a hold under 3 makes gap 0. Without a hold all delays are 0.
    const unsigned long between = hold_.count() ? 1 + gap : 0;  // before each key
    bool first = true;
    auto down = [&](KeyCode k) {
        // Only the tap's first press waits `between`, be it a modifier or the key itself; later
        // presses wait `gap`.
        XTestFakeKeyEvent(d_, k, True, first ? between : gap);
        first = false;
    };
    if (held_code) down(held_code);
    if (shift) down(shift_code);
    down(code);
    XTestFakeKeyEvent(d_, code, False, hold);
    if (shift) XTestFakeKeyEvent(d_, shift_code, False, gap);
    if (held_code) XTestFakeKeyEvent(d_, held_code, False, gap);
    if (flush) XFlush(d_);
}

void XInput::flush() { XFlush(d_); }
void XInput::sync() { XSync(d_, False); }

void XInput::close_window(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
    // Format 32 selects the data.l array, whose first entry names the protocol and second the
    // time.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(d_, window, False, NoEventMask, &e);
    XFlush(d_);
}

bool XInput::mapped(unsigned long window) {
    XWindowAttributes a{};
    // IsViewable also needs every ancestor mapped, so a mapped window inside an unmapped parent
    // counts as not shown.
    return XGetWindowAttributes(d_, window, &a) && a.map_state == IsViewable;
}

bool XInput::wait_mapped(unsigned long window, bool wanted, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The state is tested before the deadline, so a window already as wanted succeeds even with a
    // limit of zero.
    while (mapped(window) != wanted) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace tarnwick::test
