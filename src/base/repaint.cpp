#include "base/repaint.hpp"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace tarnwick::repaint {
namespace {

struct State {
    std::mutex mutex;
    std::optional<Clock::time_point> deadline;
    struct Anchored {
        Clock::time_point since;
        Clock::duration delay;
    };
    std::array<std::optional<Anchored>, 1> anchored;
    std::function<void()> waker;
    std::atomic<bool> wanted{false};       // by another thread
    std::atomic<bool> wanted_here{false};  // by the loop's own thread
    std::atomic<bool> woken{false};
    std::atomic<std::thread::id> loop_thread{};
    std::atomic<std::uint64_t> asked{0};
};

void call_waker(State& s) {
    std::function<void()> waker;
    {
        std::lock_guard lock(s.mutex);
        waker = s.waker;
    }
    if (waker) waker();
}

// Never destroyed: threads that end only with the process (the tray's
// pumps, the listeners, the GLib loop) may still ask for a repaint while
// static objects are torn down after main returns.
State& state() {
    static State* s = new State;
    return *s;
}

}  // namespace

std::uint64_t asked() { return state().asked.load(); }

void request() {
    auto& s = state();
    ++s.asked;
    if (s.loop_thread.load() == std::this_thread::get_id()) s.wanted_here = true;
    else s.wanted = true;
    call_waker(s);
}

void wake() {
    auto& s = state();
    s.woken = true;
    call_waker(s);
}

void after(Clock::duration delay) {
    auto& s = state();
    ++s.asked;
    auto at = Clock::now() + delay;
    std::function<void()> waker;
    {
        std::lock_guard lock(s.mutex);
        if (s.deadline && *s.deadline <= at) return;
        s.deadline = at;
        waker = s.waker;
    }
    // A loop already asleep waits for the old deadline: wake it to wait anew.
    if (waker) waker();
}

void after_anchor(Anchor anchor, Clock::time_point since, Clock::duration delay) {
    auto& s = state();
    ++s.asked;
    std::function<void()> waker;
    {
        std::lock_guard lock(s.mutex);
        s.anchored[static_cast<std::size_t>(anchor)] = State::Anchored{since, delay};
        waker = s.waker;
    }
    if (waker) waker();
}

void move_anchor(Anchor anchor, Clock::time_point since) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (auto& a = s.anchored[static_cast<std::size_t>(anchor)]) a->since = since;
}

namespace {

// The earliest of the plain deadline and the anchored ones; the lock held.
std::optional<Clock::time_point> earliest(const State& s) {
    std::optional<Clock::time_point> at = s.deadline;
    for (const auto& a : s.anchored)
        if (a && (!at || a->since + a->delay < *at)) at = a->since + a->delay;
    return at;
}

}  // namespace

std::optional<Clock::time_point> next_deadline() {
    auto& s = state();
    if (s.wanted || s.wanted_here || s.woken) return Clock::now();
    std::lock_guard lock(s.mutex);
    return earliest(s);
}

namespace {

bool take_deadline(State& s, Clock::time_point now) {
    std::lock_guard lock(s.mutex);
    bool due = false;
    if (s.deadline && *s.deadline <= now) {
        s.deadline.reset();
        due = true;
    }
    for (auto& a : s.anchored)
        if (a && a->since + a->delay <= now) {
            a.reset();
            due = true;
        }
    return due;
}

}  // namespace

bool take_due(Clock::time_point now) {
    auto& s = state();
    bool due = s.wanted.exchange(false);
    due = s.wanted_here.exchange(false) || due;
    return take_deadline(s, now) || due;
}

bool take_due_after_step(Clock::time_point now) {
    auto& s = state();
    bool due = s.wanted_here.exchange(false) || s.wanted.load();
    return take_deadline(s, now) || due;
}

bool take_wake() { return state().woken.exchange(false); }

void set_waker(std::function<void()> waker) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.loop_thread = waker ? std::this_thread::get_id() : std::thread::id{};
    s.waker = std::move(waker);
}

}  // namespace tarnwick::repaint
