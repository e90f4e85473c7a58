// A flat menu of plain items and separators served over
// com.canonical.dbusmenu, the interface through which a tray host reads and
// opens a StatusNotifierItem's menu. Entry 0 is the root; the items are
// numbered from 1 in their order. Loop thread only.
#pragma once
#include "platform/tray.hpp"

#include <functional>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

namespace tarnwick::platform::glib {

// The registration id (0 with `error` set when the path cannot be served).
// `on_click` gets the chosen item's id; it goes with the registration.
unsigned export_menu(GDBusConnection* bus, const std::string& path, std::vector<TrayMenuItem> items,
                     std::function<void(const std::string& item)> on_click, std::string& error);

}  // namespace tarnwick::platform::glib
