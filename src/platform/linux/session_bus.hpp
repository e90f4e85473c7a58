// The session bus connection of the process, for code on the GLib loop.
// Losing the bus must not end the program, which GLib's default would do.
#pragma once
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace tarnwick::platform::glib {

// A new reference, or nullptr with `error` set.
GDBusConnection* session_bus(std::string& error);

}  // namespace tarnwick::platform::glib
