// Desktop notifications of the client: a check that a notification server
// is there (the "permission" step), posting one notification whose click
// sends an Activation to the window, and the body rules (notify/body.hpp).
// Never fails its caller: every failure is a log line.
#pragma once
#include "base/channel.hpp"
#include "platform/notify.hpp"

#include <memory>
#include <string_view>

namespace tarnwick::notify {

// Sent when the user clicks a notification: the window comes forward.
struct Activation {};

// Checks on the thread "tarnwick-notify-auth" that a notification server is
// on the session bus; returns at once. Without one, notifications are not
// enabled and that is logged once.
void request_permission();

// Posts one notification (application name "Tarnwick"); a click on it sends
// one Activation on `activate` and asks for a repaint. Returns at once.
void message_received(std::string_view title, std::string_view body, Sender<Activation> activate);

// Where notifications go (the desktop's server unless replaced); resets the
// enabled state. Returns the previous one.
std::shared_ptr<platform::Notifier> use_notifier(std::shared_ptr<platform::Notifier> notifier);

}  // namespace tarnwick::notify
