// Desktop notifications as the platform offers them: is a notification
// server there, and post one with a click handler. The Linux side talks to
// the freedesktop notification server on the session bus through libnotify.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick::platform {

struct Notification {
    std::string app_name;
    std::string title;
    std::string body;  // valid UTF-8
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Nothing when notifications can be shown; otherwise why not. May block
    // for a bus round trip: never call it on the window's thread.
    virtual std::optional<std::string> check() = 0;
    // Returns at once. `on_click` runs (on any thread) when the user clicks
    // the notification itself, at most once; `on_failed` gets the reason when
    // it could not be posted.
    virtual void post(Notification n, std::function<void()> on_click,
                      std::function<void(std::string)> on_failed) = 0;
};

// The desktop's notification service (one per process).
std::shared_ptr<Notifier> desktop_notifier();

}  // namespace tarnwick::platform
