// Repaint requests: "draw again now" from any thread, "draw again after d"
// from the main thread, and "run the frame step, draw only if it asks" from
// a thread whose news may change nothing on screen. The window loop sleeps
// until input, a wake-up or the earliest deadline kept here; nothing else
// makes it draw.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace tarnwick::repaint {

using Clock = std::chrono::steady_clock;

// Thread-safe: wakes the window loop for one more frame. Before a window
// exists (tests, headless) it only marks a repaint as wanted.
void request();

// Any thread: draw again once `delay` has passed; the earliest deadline wins.
void after(Clock::duration delay);

// A deadline counted from a moment that later news moves: what a screen
// draws `delay` after the connection's last sign of life changes then, and a
// newer sign of life puts it off without a frame. Main thread; one deadline
// per anchor (the latest call replaces it), taken when it comes due.
enum class Anchor { SignOfLife };
void after_anchor(Anchor anchor, Clock::time_point since, Clock::duration delay);
// The anchor's moment is now `since`: its deadline moves with it.
void move_anchor(Anchor anchor, Clock::time_point since);

// Thread-safe: wakes the window loop to run its frame step (the channels are
// served) without drawing, unless that step asks for a repaint.
void wake();

// The loop's side: the deadline to wait for (nothing: wait for input), and
// taking the pending state once a frame has started.
std::optional<Clock::time_point> next_deadline();
bool take_due(Clock::time_point now);
bool take_wake();
// After the frame step: whether it should draw. Requests made on the loop's
// own thread and deadlines that came due are taken; a request from another
// thread is reported but left pending, because the news it announces may
// have landed after the step read its channel: the next turn serves it.
bool take_due_after_step(Clock::time_point now);

// How many repaints and deadlines were asked for so far, from any thread:
// a part of the window that asked for none while it drew is not animating.
std::uint64_t asked();

// The window loop installs how to wake itself (glfwPostEmptyEvent); the
// thread that installs it is the loop's.
void set_waker(std::function<void()> waker);

}  // namespace tarnwick::repaint
