// Repaint requests: "draw again now" from any thread, "draw again after d"
// from the main thread. The window loop sleeps until input, a wake-up or the
// earliest deadline kept here; nothing else makes it draw.
#pragma once
#include <chrono>
#include <functional>
#include <optional>

namespace tarnwick::repaint {

using Clock = std::chrono::steady_clock;

// Thread-safe: wakes the window loop for one more frame. Before a window
// exists (tests, headless) it only marks a repaint as wanted.
void request();

// Any thread: draw again once `delay` has passed; the earliest deadline wins.
void after(Clock::duration delay);

// The loop's side: the deadline to wait for (nothing: wait for input), and
// taking the pending state once a frame has started.
std::optional<Clock::time_point> next_deadline();
bool take_due(Clock::time_point now);

// The window loop installs how to wake itself (glfwPostEmptyEvent).
void set_waker(std::function<void()> waker);

}  // namespace tarnwick::repaint
