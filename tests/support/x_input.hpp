// Real X11 input for rig clients: pointer and key events made by the X
// server itself (XTest), so they take the path a person's do, through the
// server and GLFW into the window, not the rig's injected input. Also what
// a window manager does to a window: the close button's WM_DELETE_WINDOW,
// and whether the window is shown.
#pragma once
#include <chrono>
#include <string>

#include "support/rig.hpp"

struct _XDisplay;

namespace tarnwick::test {

class XInput {
public:
    // Opens the display (":N"); ok() is false without it or without XTest.
    explicit XInput(const std::string& display);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;
    bool ok() const { return d_ != nullptr && xtest_; }

    // Raises and focuses the client's window, so that the next clicks and
    // keys go to it and not to a window over it.
    void bring_up(RigClient& c);
    // Brings the client up and clicks the middle of `target`.
    void click(RigClient& c, const RigWidget& target);
    // Two clicks there at once, as a double-click.
    void double_click(RigClient& c, const RigWidget& target);
    // Brings the client up and clicks into the field with this widget id;
    // whether the field then has the keyboard focus.
    bool click_into(RigClient& c, const std::string& field);

    // Plain ASCII letters, digits, ' ', ',', '-', '.', '@', '!', '?' and "'".
    void type(const std::string& text, bool flush = true);
    // A key with `held` (a modifier's keysym, or 0) down around it; Shift
    // is added where the key's symbol needs it.
    void tap(unsigned long keysym, unsigned long held = 0, bool flush = true);
    // From now on, keys go at a person's pace instead of all at once: each
    // is held down `hold`, and a modifier goes down a moment before its key
    // and up a moment after. The X server spaces the events (XTest's
    // delays), so type() and tap() return at once as they do without it.
    void hand_pace(std::chrono::milliseconds hold) { hold_ = hold; }
    void enter() { tap(0xff0d); }  // XK_Return
    void flush();
    void sync();

    // What the window manager sends when the user closes the window.
    void close_window(unsigned long window);
    bool mapped(unsigned long window);
    // Waits (polling the X server) until the window is shown or not.
    bool wait_mapped(unsigned long window, bool wanted, std::chrono::milliseconds limit = std::chrono::seconds(10));

    _XDisplay* display() { return d_; }

private:
    _XDisplay* d_ = nullptr;
    bool xtest_ = false;
    std::chrono::milliseconds hold_{0};
};

}  // namespace tarnwick::test
