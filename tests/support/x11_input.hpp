// Real X11 pointer and key events (XTest) for the rig's clients: the path
// from the X server through GLFW into the window, not the rig's injected
// input. One connection to the world's X server.
#pragma once
#include <string>

#include "support/rig.hpp"

struct _XDisplay;

namespace tarnwick::test {

class X11Input {
public:
    explicit X11Input(const std::string& display);
    ~X11Input();
    X11Input(const X11Input&) = delete;
    X11Input& operator=(const X11Input&) = delete;

    // Connected, and the server offers XTest.
    bool ready() const;
    _XDisplay* display() const { return d_; }

    // Raises the client's window and gives it the keyboard.
    void front(RigClient& c);
    // A press and release of the first button at the middle of `target`.
    void click(unsigned long window, const RigWidget& target);
    // Brings the client to the front and clicks the widget with this label
    // (a control first, as the rig's click does); false when it is not drawn.
    bool click(RigClient& c, const std::string& label);
    bool click_id(RigClient& c, const std::string& word);
    // Clicks into the field with this widget id; whether it then has the
    // keyboard focus.
    bool click_into(RigClient& c, const std::string& field);

    // Plain ASCII letters, digits, ' ', ',', '-', '.', '@' and Return.
    void type(const std::string& text, bool flush = true);
    // A key with `held` (a modifier's keysym, or 0) down around it; Shift
    // is added where the key's symbol needs it.
    void tap(unsigned long keysym, unsigned long held = 0, bool flush = true);
    void flush();
    void sync();

private:
    _XDisplay* d_ = nullptr;
};

}  // namespace tarnwick::test
