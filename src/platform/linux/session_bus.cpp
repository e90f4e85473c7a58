#include "platform/linux/session_bus.hpp"

#include <gio/gio.h>

namespace tarnwick::platform::glib {

// Loop thread only (as every caller is).

GDBusConnection* session_bus(std::string& error) {
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus) {
        error = "no session bus: " + std::string(err ? err->message : "unknown error");
        if (err) g_error_free(err);
        return nullptr;
    }
    // GLib keeps the bus only while someone holds it, and a new one would
    // exit on close again: hold it for as long as it is the process's bus.
    static GDBusConnection* held = nullptr;
    if (held != bus) {
        if (held) g_object_unref(held);
        held = G_DBUS_CONNECTION(g_object_ref(bus));
        g_dbus_connection_set_exit_on_close(bus, FALSE);
    }
    return bus;
}

}  // namespace tarnwick::platform::glib
