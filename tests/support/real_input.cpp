/*
 * Drives an X server through XTest so that input reaches a window as if from real devices. The
 * constructor opens the display and records any failure in error_; each public action first checks
 * ready() and does nothing after such a failure. Pointer actions turn window coordinates into
 * screen coordinates, and key actions go through tap_sym, which presses and releases the modifiers
 * around the key. Windows of other programs are found by title among the root window's children.
 */
#include "support/real_input.hpp"

#include <poll.h>

// Last: the X11 headers' macros (None, Status, ...) must not reach the ones above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tarnwick::test {

// Closes the connection with its owner. Inside RealInput this name hides Xlib's type, which is
// therefore written ::Display.
struct RealInput::Display {
    ::Display* x = nullptr;
    ~Display() {
        if (x) XCloseDisplay(x);
    }
};

RealInput::RealInput(const std::string& display) : d_(std::make_unique<Display>()) {
    d_->x = XOpenDisplay(display.c_str());
    if (!d_->x) {
        error_ = "no X display " + display;
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d_->x, &event, &error, &major, &minor)) error_ = "the X server lacks XTest";
}

RealInput::~RealInput() = default;

void RealInput::focus(unsigned long window) {
    if (!ready()) return;
    XRaiseWindow(d_->x, window);
    XSetInputFocus(d_->x, window, RevertToParent, CurrentTime);
    // XSync waits until the server has handled the requests, so the focus is in place before later
    // keys are sent; XFlush would only send them.
    XSync(d_->x, False);
}

void RealInput::move(unsigned long window, float x, float y) {
    if (!ready()) return;
    int rx = 0, ry = 0;
    Window child = 0;
    // XTest takes screen positions: for a window at (100, 50), the point (20, 10) becomes (120,
    // 60).
    XTranslateCoordinates(d_->x, window, DefaultRootWindow(d_->x), static_cast<int>(x), static_cast<int>(y), &rx, &ry,
                          &child);
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(d_->x, -1, rx, ry, CurrentTime);
    XFlush(d_->x);
}

void RealInput::move(unsigned long window, const RigWidget& target) {
    move(window, (target.x0 + target.x1) * 0.5f, (target.y0 + target.y1) * 0.5f);
}

void RealInput::click(unsigned long window, const RigWidget& target) {
    if (!ready()) return;
    // Button events carry no position and land where the pointer is, so the move has to come
    // first.
    move(window, target);
    XTestFakeButtonEvent(d_->x, 1, True, CurrentTime);
    XTestFakeButtonEvent(d_->x, 1, False, CurrentTime);
    XFlush(d_->x);
}

void RealInput::wheel(int notches) {
    if (!ready()) return;
    // X reports the wheel as buttons, 4 for up and 5 for down, with one press and release per
    // notch. Zero notches sends nothing.
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        XTestFakeButtonEvent(d_->x, button, True, CurrentTime);
        XTestFakeButtonEvent(d_->x, button, False, CurrentTime);
    }
    XFlush(d_->x);
}

namespace {

void tap_sym(::Display* d, KeySym sym, bool shift, bool control) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    // If the key gives another symbol without Shift, Shift is added. On a US layout '@' shares a
    // key with '2', whose plain symbol differs, so it is typed as Shift+2; 'a' matches and goes
    // unshifted.
    shift |= XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    const KeyCode shift_code = XKeysymToKeycode(d, XK_Shift_L), control_code = XKeysymToKeycode(d, XK_Control_L);
    if (shift) XTestFakeKeyEvent(d, shift_code, True, CurrentTime);
    if (control) XTestFakeKeyEvent(d, control_code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    // Modifiers are released after the key, in reverse order, so none stays held for the next tap.
    if (control) XTestFakeKeyEvent(d, control_code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(d, shift_code, False, CurrentTime);
    XFlush(d);
}

}  // namespace

void RealInput::type(const std::string& text) {
    if (!ready()) return;
    for (char ch : text) {
        // For ASCII letters and digits the X key symbol has the same value as the character code,
        // which is why the cast in the last branch works.
        const KeySym sym = ch == '-'   ? XK_minus
                           : ch == '.' ? XK_period
                           : ch == '@' ? XK_at
                           : ch == ' ' ? XK_space
                                       : static_cast<KeySym>(ch);
        tap_sym(d_->x, sym, false, false);
    }
}

void RealInput::tap(const std::string& key, bool shift, bool control) {
    if (!ready()) return;
    tap_sym(d_->x, XStringToKeysym(key.c_str()), shift, control);
}

std::optional<RealInput::Placed> RealInput::find_window(const std::string& title) {
    if (!ready()) return std::nullopt;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Placed> found;
    if (!XQueryTree(d_->x, DefaultRootWindow(d_->x), &root, &parent, &children, &count)) return found;
    // Looks at direct children of the root only, so the position in the attributes is already a
    // screen position. The first viewable match wins.
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d_->x, children[i], &name) && name) {
            XWindowAttributes a{};
            if (title == name && XGetWindowAttributes(d_->x, children[i], &a) && a.map_state == IsViewable)
                found = Placed{children[i], a.x, a.y, a.width, a.height};
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

std::optional<RealInput::Placed> RealInput::wait_window(const std::string& title, std::chrono::milliseconds limit) {
    if (!ready()) return std::nullopt;
    // Asks for events about the root's children before the first search, so that windows shown
    // later wake the poll below.
    XSelectInput(d_->x, DefaultRootWindow(d_->x), SubstructureNotifyMask);
    XSync(d_->x, False);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        // What the events say does not matter; each is only a cue to search again. Left queued,
        // they would pile up.
        while (XPending(d_->x)) {
            XEvent e;
            XNextEvent(d_->x, &e);
        }
        if (auto found = find_window(title)) return found;
        // Computed anew on each round, so unrelated window events cannot stretch the limit. The
        // search above runs first, so even a limit of zero looks once.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{ConnectionNumber(d_->x), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

}  // namespace tarnwick::test
