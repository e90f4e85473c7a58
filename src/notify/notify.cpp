/*
 * Posts desktop notifications through one shared notifier and remembers whether its last check
 * succeeded. request_permission runs the check on its own thread and stores the answer through
 * record_check; message_received reads it before posting. Until an answer is in, messages are
 * posted. One mutex guards the notifier and the answer together.
 */
#include "notify/notify.hpp"

#include "base/log.hpp"
#include "notify/body.hpp"
#include "base/thread_name.hpp"
#include "base/repaint.hpp"

#include <mutex>
#include <system_error>
#include <thread>

namespace tarnwick::notify {
namespace {

enum class Enabled { unknown, yes, no };

struct State {
    std::mutex mutex;
    std::shared_ptr<platform::Notifier> notifier;
    Enabled enabled = Enabled::unknown;
};

State& state() {
    static State s;
    return s;
}

// Creates the desktop notifier on first use, or again after use_notifier was given null. The
// returned copy keeps the notifier alive if it is replaced during a call.
std::shared_ptr<platform::Notifier> current() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.notifier) s.notifier = platform::desktop_notifier();
    return s.notifier;
}

void record_check(const std::shared_ptr<platform::Notifier>& checked, const std::optional<std::string>& why) {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        // An answer about the old notifier must not be stored for the new one.
        if (s.notifier != checked) return;  // replaced meanwhile
        Enabled now = why ? Enabled::no : Enabled::yes;
        if (s.enabled == now) return;  // one line per change, not per check
        s.enabled = now;
    }
    if (why)
        log::get("notify")->warn("notifications: not enabled: {}", *why);
    else
        log::get("notify")->info("notifications: allowed (a notification server is running)");
}

}  // namespace

void request_permission() {
    auto notifier = current();
    try {
        std::thread([notifier] {
            name_this_thread("tarnwick-notify-auth");
            record_check(notifier, notifier->check());
        }).detach();
    } catch (const std::system_error&) {
        // Not checked: notifications are still tried.
    }
}

void message_received(std::string_view title, std::string_view body, Sender<Activation> activate) {
    auto notifier = current();
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // Only a failed check stops a message; unknown goes on to post. A later request_permission
        // that succeeds lifts the stop.
        if (s.enabled == Enabled::no) {
            log::get("notify")->debug("notification skipped: notifications are not enabled");
            return;
        }
    }
    platform::Notification n{"Tarnwick", valid_text(title), cut_body(body)};
    notifier->post(
        std::move(n),
        [activate = std::move(activate)] {
            // The window may be idle waiting for input: wake it to take the click.
            if (activate.send(Activation{})) repaint::request();
        },
        [](std::string why) { log::get("notify")->warn("could not show a notification: {}", why); });
}

std::shared_ptr<platform::Notifier> use_notifier(std::shared_ptr<platform::Notifier> notifier) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::swap(s.notifier, notifier);
    // The stored answer belonged to the previous notifier.
    s.enabled = Enabled::unknown;
    return notifier;
}

}  // namespace tarnwick::notify
