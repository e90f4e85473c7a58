// The one GLib main loop of the process, on the thread "tarnwick-glib": GTK
// (dialogs, clipboard), the tray's bus objects and libnotify (notification
// clicks) live there. Work goes
// in as closures; nothing here touches GTK or D-Bus itself.
#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace tarnwick::platform::glib {

// Runs `fn` on the loop thread, starting the thread on first use.
void post(std::function<void()> fn);

bool on_loop_thread();

// Runs `fn` on the loop thread and waits at most `limit` for its result.
// `fn` must own what it captures: it may still run after a time-out.
template <typename T>
std::optional<T> call(std::function<T()> fn, std::chrono::milliseconds limit) {
    if (on_loop_thread()) return fn();
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(fn));
    auto result = task->get_future();
    post([task] { (*task)(); });
    if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return result.get();
}

}  // namespace tarnwick::platform::glib
