// One real window (Xvfb) that draws an application state through the screen
// router, for tests that read what a screen shows: the pixels of the back
// buffer and the places of the widgets, in any palette and size, with the
// pointer moved by real X11 events.
//
//   test::ScreenWindow win;
//   ASSERT_TRUE(win.ready()) << win.error();
//   app::App s;  ...
//   const test::Drawn d = win.draw(s, {1180, 780, "light"});
//   auto bubble = d.find("Hello there");
//   auto edge = d.pixel(bubble->rect.Min.x, bubble->rect.GetCenter().y);
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "shell/shell.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::test {

// What one drawn frame showed.
struct Drawn {
    std::vector<unsigned char> rgba;  // top row first
    int width = 0, height = 0;
    std::vector<ui::kit::WidgetEntry> log;

    // RGB at a point in window coordinates (clamped into the picture).
    std::array<int, 3> pixel(float x, float y) const;
    // The first logged widget with this label, else null; `role` narrows it.
    const ui::kit::WidgetEntry* find(std::string_view label) const;
    const ui::kit::WidgetEntry* find(std::string_view label, ui::kit::Role role) const;
    // Columns of row `y` between x0 and x1 whose colour is more than `tolerance`
    // (sum over the channels) away from `ground`: the ink of text or a shape.
    std::vector<int> ink(float y, float x0, float x1, std::array<int, 3> ground, int tolerance = 60) const;
    // The same over the rows y0..y1: the left- and right-most inked columns,
    // or nothing when none is inked.
    std::optional<std::pair<int, int>> ink_span(float y0, float y1, float x0, float x1, std::array<int, 3> ground,
                                                int tolerance = 60) const;
};

struct Look {
    int width = 1180, height = 780;
    std::string palette = "light";  // light, paper, midnight or graphite
    int frames = 8;
    std::string shot;  // a screenshot's name in the screenshot folder, or none
};

class ScreenWindow {
public:
    ScreenWindow();
    ~ScreenWindow();
    bool ready() const { return shell_ != nullptr; }
    const std::string& error() const { return error_; }

    // Sets the size and palette, draws `look.frames` frames of `state` and
    // reads the last one.
    Drawn draw(app::App& state, const Look& look);
    // Draws `frames` more frames of `state` as it stands and reads the last.
    Drawn again(app::App& state, int frames = 3, const std::string& shot = "");
    // Draws frames for `seconds` of real time (animations, tooltip delays)
    // with the input as it comes, and reads the last.
    Drawn hold(app::App& state, double seconds, const std::string& shot = "");
    // Draws frames with the input as it comes until `held` is true of a
    // frame's widgets (or of anything else the frame changed), at most for
    // `limit` seconds, and reads that frame; nothing when it never held.
    using Widgets = std::vector<ui::kit::WidgetEntry>;
    std::optional<Drawn> until(app::App& state, const std::function<bool(const Widgets&)>& held, double limit = 30,
                               const std::string& shot = "");
    // Draws frames until the widget with this label and role stands in the
    // same place in two frames running (a list easing to its end has come
    // to rest), at most for `limit` seconds; nothing when it never does.
    std::optional<Drawn> settled(app::App& state, std::string_view label, ui::kit::Role role, double limit = 30);
    // Moves the real pointer to a window point (XTest) and waits until the
    // window's input has it; false when it never arrives.
    bool point_at(app::App& state, float x, float y);
    // Takes the pointer out of the window (onto the root beside it).
    bool point_away(app::App& state);
    // Gives the window the keyboard, as a click on it does under a window
    // manager; true once the window system says it has it.
    bool focus(app::App& state);
    // A real click (XTest) at a window point; true once the window's input
    // saw the button go down and up there.
    bool click_at(app::App& state, float x, float y);
    // Real wheel notches where the pointer is (negative: down), then frames
    // until the list has moved and come to rest.
    void wheel(app::App& state, int notches);
    bool click(app::App& state, const ui::kit::WidgetEntry& w) {
        return click_at(state, w.rect.GetCenter().x, w.rect.GetCenter().y);
    }

    shell::Shell& shell() { return *shell_; }

private:
    Drawn read(const std::string& shot);
    shell::Shell* shell_ = nullptr;
    std::string error_;
    std::string palette_;
};

// A test for `until`: a widget with this label and role is drawn.
inline std::function<bool(const ScreenWindow::Widgets&)> shows(std::string label, ui::kit::Role role) {
    return [label = std::move(label), role](const ScreenWindow::Widgets& log) {
        for (const auto& e : log)
            if (e.label == label && e.role == role) return true;
        return false;
    };
}

// The palettes' names in the order the shots are taken.
inline constexpr const char* k_four_palettes[] = {"light", "paper", "midnight", "graphite"};

}  // namespace tarnwick::test
