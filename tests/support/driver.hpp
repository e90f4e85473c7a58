// The headless test driver: a Dear ImGui context with the interface font
// built and no renderer, scripted time, pointer, keys and typed text, and
// helpers that find widgets through the widget log of the last frame.
//
//   test::Driver d({640, 480});
//   d.set_screen([&] { draw_fixture(state); });
//   d.frames(2);
//   EXPECT_TRUE(d.click("Retry"));
//   d.press(ImGuiKey_Enter, ui::kit::k_shift);
#pragma once
#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>

#include "kit/input.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::test {

class Driver {
public:
    explicit Driver(ImVec2 size = {800, 600});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // What every frame draws (inside NewFrame/Render).
    void set_screen(std::function<void()> screen) { screen_ = std::move(screen); }

    // Runs one frame with the input queued so far; time moves on by the step.
    void frame();
    void frames(int n);
    // Runs frames until none asks for a repaint (at most `max`); returns how many ran.
    int settle(int max = 10);
    // The time step of each frame (default 1/60 s) and a one-off jump forward.
    void set_step(double seconds) { step_ = seconds; }
    void advance(double seconds);
    double time() const;

    // Pointer: each helper runs the frames the action needs.
    void move_to(ImVec2 pos);                  // one frame with the pointer there
    void press_at(ImVec2 pos, int button = 0);  // move, press, release: three frames
    void wheel(float notches, ImVec2 at);       // one wheel step over `at` (positive: up)
    void wheel(float notches);                  // one wheel step where the pointer is: one frame
    void mouse_down(int button = 0);            // one frame
    void mouse_up(int button = 0);              // one frame
    // Finds the widget by label in the last frame's log and clicks its centre.
    bool click(std::string_view label);
    bool click(ui::kit::Id id);

    // Keys: a press and release of `key` with `mods` held (two frames).
    void press(ImGuiKey key, ui::kit::Mods mods = ui::kit::k_no_mods);
    // Typed text (UTF-8), delivered as characters in one frame.
    void type_text(std::string_view utf8);

    // The last frame's widget log, searched by label or id (null: none).
    const ui::kit::WidgetEntry* find(std::string_view label) const;
    const ui::kit::WidgetEntry* find(ui::kit::Id id) const;

    ImGuiContext* context() const { return ctx_; }

private:
    void set_mods(ui::kit::Mods mods, bool down);

    ImGuiContext* ctx_ = nullptr;
    ImGuiContext* previous_ = nullptr;
    std::function<void()> screen_;
    double step_ = 1.0 / 60.0;
    double extra_ = 0;
};

}  // namespace tarnwick::test
