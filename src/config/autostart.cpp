/*
 * Both functions forward to the platform layer with the same application_id, so reading and
 * switching concern one entry.
 */
#include "config/autostart.hpp"

#include "config/identity.hpp"
#include "platform/autostart.hpp"

namespace tarnwick::config {

bool autostart_enabled() { return platform::autostart::enabled(application_id); }

bool set_autostart(bool on) { return platform::autostart::set(application_id, application, on); }

}  // namespace tarnwick::config
