// GTK, started once on the GLib loop thread for the parts of the desktop
// layer that need it (the tray menu, the clipboard). A display GTK can't
// open is remembered, so later callers get the same answer at once.
#pragma once
#include <optional>
#include <string>

namespace tarnwick::platform::glib {

// Loop thread only. Nothing when GTK runs; otherwise why it can't.
std::optional<std::string> ensure_gtk();

}  // namespace tarnwick::platform::glib
