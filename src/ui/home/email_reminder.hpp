// The bar that asks an account without an e-mail address to add one, and
// when it shows.
#pragma once
#include <cstdint>

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui {

// The bar is due: no settings or administration page open, the profile asks
// for the reminder, has no e-mail address (white space counts as none), and
// `now` (Unix seconds) is not before the snooze time.
bool email_reminder_due(const app::App& app, std::int64_t now);

// How long "Close" hides the bar: seven days.
inline constexpr std::int64_t k_email_snooze_seconds = 604'800;

// The top panel "email-reminder" with its body; closing snoozes it (saved),
// "Add email" opens the settings page.
void email_reminder_bar(app::App& app, std::int64_t now);

}  // namespace tarnwick::ui
