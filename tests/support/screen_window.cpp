/*
 * Draws an application state in one real window shared by the whole process, and hands back the
 * back buffer's pixels with the widgets logged for them. Each drawing call ends with a frame that
 * is not presented, and that frame is the one read. The pointer and wheel methods send real X
 * events to the display named by DISPLAY, then keep drawing frames so that the window's input can
 * take them in, up to a deadline. The window, its palette and the display setting outlive each
 * object.
 */
#include "support/screen_window.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/private_display.hpp"
#include "support/real_input.hpp"
#include "support/router_frame.hpp"
#include "support/screenshot.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "kit/context.hpp"

namespace tarnwick::test {
namespace {

// A name that is not listed gives index 0, the same as midnight.
std::uint8_t palette_index(const std::string& name) {
    if (name == "light") return 1;
    if (name == "graphite") return 2;
    if (name == "paper") return 3;
    return 0;
}

int distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

}  // namespace

// Fractions are cut off, and points outside go to the nearest edge pixel. Pixels are four bytes
// each, row after row: in a picture 1180 wide, the point (2, 1) starts at byte (1180 + 2) * 4 =
// 4728.
std::array<int, 3> Drawn::pixel(float x, float y) const {
    if (width <= 0 || height <= 0) return {0, 0, 0};
    const int px = std::clamp(static_cast<int>(x), 0, width - 1), py = std::clamp(static_cast<int>(y), 0, height - 1);
    const unsigned char* p = &rgba[(static_cast<std::size_t>(py) * width + px) * 4];
    return {p[0], p[1], p[2]};
}

const ui::kit::WidgetEntry* Drawn::find(std::string_view label) const {
    for (const auto& e : log)
        if (e.label == label) return &e;
    return nullptr;
}

const ui::kit::WidgetEntry* Drawn::find(std::string_view label, ui::kit::Role role) const {
    for (const auto& e : log)
        if (e.label == label && e.role == role) return &e;
    return nullptr;
}

// The tolerance itself still counts as ground: on white with tolerance 60, (235, 235, 235) is
// exactly 60 away and is left out, while (234, 235, 235) is 61 away and is ink. Column x1 is not
// looked at.
std::vector<int> Drawn::ink(float y, float x0, float x1, std::array<int, 3> ground, int tolerance) const {
    std::vector<int> out;
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
        if (distance(pixel(static_cast<float>(x), y), ground) > tolerance) out.push_back(x);
    return out;
}

// Both columns of the answer are inked, so the width is second - first + 1. They may come from
// different rows: ink at 10..20 in one row and 15..30 in the next gives 10..30.
std::optional<std::pair<int, int>> Drawn::ink_span(float y0, float y1, float x0, float x1, std::array<int, 3> ground,
                                                   int tolerance) const {
    std::optional<std::pair<int, int>> span;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) {
        const auto xs = ink(static_cast<float>(y), x0, x1, ground, tolerance);
        if (xs.empty()) continue;
        if (!span) span = std::pair{xs.front(), xs.back()};
        span->first = std::min(span->first, xs.front());
        span->second = std::max(span->second, xs.back());
    }
    return span;
}

ScreenWindow::ScreenWindow() {
    // One window for the process, never closed: GLFW and the GL driver give
    // a second window opened after the first one closed no display under
    // Xvfb, and closing it at exit can spin in the driver.
    static shell::Shell* shared = nullptr;
    // Keeps the reason of a failed start, so that later objects report it at once instead of
    // trying again.
    static std::string why;
    if (!shared && why.empty()) {
        // The window's own X server: the real pointer these tests move must
        // not land in another test's window on the suite's shared display.
        // Left running, it ends with this process's connection.
        static std::unique_ptr<ChildProcess>* server = new std::unique_ptr<ChildProcess>();
        const std::string display = start_private_display(*server, "1600x1200", why, /*end_with_last_client=*/true);
        // Has to come before the window opens, because GLFW picks its display from this variable
        // when it starts.
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    }
    if (!shared && why.empty()) {
        shared = shell::Shell::open(shell::default_options(), why).release();
        if (shared) theme::apply();
    }
    shell_ = shared;
    error_ = why;
    // Each user starts from a window that remembers nothing (no menu open).
    if (shell_) ui::kit::detail::kit().memory.clear();
}

ScreenWindow::~ScreenWindow() = default;

Drawn ScreenWindow::draw(app::App& state, const Look& look) {
    theme::ACTIVE = palette_index(look.palette);
    theme::apply_visuals();
    glfwSetWindowSize(shell_->window(), look.width, look.height);
    // Without a window manager the size is granted at once; the events say so.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int w = 0, h = 0;
    // Polls at least once, so pending events are taken in even when the size already fits. After
    // the deadline the drawing goes on at the size the window has; the result's own width and
    // height tell which.
    do {
        glfwPollEvents();
        glfwGetFramebufferSize(shell_->window(), &w, &h);
    } while ((w != look.width || h != look.height) && std::chrono::steady_clock::now() < until);
    return again(state, look.frames, look.shot);
}

Drawn ScreenWindow::again(app::App& state, int frames, const std::string& shot) {
    RouterFrame router(state, *shell_);
    for (int i = 0; i < frames; ++i) {
        glfwPollEvents();
        // The last frame stays in the back buffer for read(), since a buffer's contents are
        // undefined once it has been swapped. With three frames, the first two are presented and
        // the third is not.
        shell_->frame(router, /*present=*/i + 1 < frames);
    }
    return read(shot);
}

// The number of frames depends on the machine; only the time is fixed. The wait of 15 ms keeps the
// loop from spinning and ends early when input comes.
Drawn ScreenWindow::hold(app::App& state, double seconds, const std::string& shot) {
    RouterFrame router(state, *shell_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        glfwWaitEventsTimeout(0.015);
        shell_->frame(router, true);
    }
    // One more frame, not presented, so that there is a back buffer to read even when `seconds` is
    // zero.
    shell_->frame(router, false);
    return read(shot);
}

Drawn ScreenWindow::read(const std::string& shot) {
    Drawn d;
    d.rgba = shell_->read_pixels(d.width, d.height);
    d.log = ui::kit::widget_log();
    if (!shot.empty()) {
        std::string error;
        write_png(screenshot_dir() + "/" + shot + ".png", d.rgba, d.width, d.height, error);
    }
    return d;
}

// Moving the pointer only queues an event at the X server; frames have to run before ImGui's
// MousePos follows it.
bool ScreenWindow::point_at(app::App& state, float x, float y) {
    const char* display = std::getenv("DISPLAY");
    RealInput input(display ? display : "");
    if (!input.ready()) return false;
    input.move(shell_->x11_window(), x, y);
    RouterFrame router(state, *shell_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        glfwWaitEventsTimeout(0.05);
        shell_->frame(router, true);
        const ImVec2 at = ImGui::GetIO().MousePos;
        // The X pointer stands on whole pixels, so a target such as 100.5 can't be met exactly;
        // 100 and 101 are both near enough.
        if (std::abs(at.x - x) < 1.5f && std::abs(at.y - y) < 1.5f) return true;
    }
    std::fprintf(stderr, "the pointer is at %.1f,%.1f, not at %.1f,%.1f\n", ImGui::GetIO().MousePos.x,
                 ImGui::GetIO().MousePos.y, x, y);
    return false;
}

// Waits for the pointer to arrive first, so that the press lands on the widget under it and not on
// the one it left.
bool ScreenWindow::click_at(app::App& state, float x, float y) {
    if (!point_at(state, x, y)) return false;
    const char* display = std::getenv("DISPLAY");
    RealInput input(display ? display : "");
    RigWidget at;
    at.x0 = at.x1 = x;
    at.y0 = at.y1 = y;
    input.click(shell_->x11_window(), at);
    RouterFrame router(state, *shell_);
    bool down = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        glfwWaitEventsTimeout(0.05);
        shell_->frame(router, true);
        // Remembers the press across frames: the release counts only once a press has been seen,
        // or the idle button before the click would pass for a finished one.
        down |= ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseDown(ImGuiMouseButton_Left);
        if (down && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            // Lets the screens act on the click and draw its outcome before the caller looks.
            for (int i = 0; i < 3; ++i) shell_->frame(router, true);
            return true;
        }
    }
    return false;
}

// The notches go wherever the pointer already is, so call point_at on the list first.
void ScreenWindow::wheel(app::App& state, int notches) {
    const char* display = std::getenv("DISPLAY");
    RealInput input(display ? display : "");
    if (!input.ready()) return;
    input.wheel(notches);
    RouterFrame router(state, *shell_);
    // The scroll eases over a quarter second; a second and a half covers it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
        glfwWaitEventsTimeout(0.02);
        shell_->frame(router, true);
    }
}

bool ScreenWindow::point_away(app::App& state) {
    const char* display = std::getenv("DISPLAY");
    RealInput input(display ? display : "");
    if (!input.ready()) return false;
    int w = 0, h = 0;
    glfwGetWindowSize(shell_->window(), &w, &h);
    // Forty pixels past the lower right corner: for a window of 1180 by 780 that is (1220, 820),
    // still inside the private display of 1600 by 1200.
    input.move(shell_->x11_window(), static_cast<float>(w + 40), static_cast<float>(h + 40));
    RouterFrame router(state, *shell_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        glfwWaitEventsTimeout(0.05);
        shell_->frame(router, true);
        // Focused, the window still reads the pointer's place off its edge.
        const ImVec2 at = ImGui::GetIO().MousePos;
        // Being past one edge is enough.
        if (!ImGui::IsMousePosValid() || at.x >= w || at.y >= h) return true;
    }
    return false;
}

}  // namespace tarnwick::test
