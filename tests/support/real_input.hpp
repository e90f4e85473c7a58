// Real X11 pointer, wheel and key events (XTest) for a rig client's window:
// the path from the X server through GLFW into the screens, not the rig's
// injected input. The X headers stay in the source file.
//
//   test::RealInput x(world.display);
//   ASSERT_TRUE(x.ready()) << x.error();
//   x.focus(c->xid());
//   x.click(c->xid(), *c->widget("Reply"));
//   x.type("hello");
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "support/rig.hpp"

namespace tarnwick::test {

class RealInput {
public:
    explicit RealInput(const std::string& display);
    ~RealInput();
    RealInput(const RealInput&) = delete;
    RealInput& operator=(const RealInput&) = delete;

    // The display opened and has XTest; else why not.
    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Raises the window and gives it the keyboard.
    void focus(unsigned long window);
    // The pointer to the centre of `target` (window coordinates), then to a point.
    void move(unsigned long window, const RigWidget& target);
    void move(unsigned long window, float x, float y);
    void click(unsigned long window, const RigWidget& target);
    // Wheel notches where the pointer is: positive up, negative down.
    void wheel(int notches);
    // Plain ASCII letters, digits, space, '-', '.', '@'.
    void type(const std::string& text);
    // One key by its X name ("Return", "End", "Escape"), with Shift or Control held.
    void tap(const std::string& key, bool shift = false, bool control = false);

    // A window on the screen by its title (another program's dialog): where
    // it stands and how large it is.
    struct Placed {
        unsigned long id = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Placed> find_window(const std::string& title);
    // Waits for such a window to be shown, woken by the screen's map and
    // configure events; nothing at the limit.
    std::optional<Placed> wait_window(const std::string& title, std::chrono::milliseconds limit);

private:
    struct Display;
    std::unique_ptr<Display> d_;
    std::string error_;
};

}  // namespace tarnwick::test
