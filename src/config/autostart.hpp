// Start at sign-in under the application's own identity: the desktop's
// autostart entry named by config::application_id.
#pragma once

namespace tarnwick::config {

// Whether the entry exists.
bool autostart_enabled();
// Writes or removes the entry; gives autostart_enabled() afterwards.
bool set_autostart(bool on);

}  // namespace tarnwick::config
