// The notification-area icon as the platform offers it: an icon from RGBA
// pixels with a tooltip and a menu of plain items and separators, and two
// queues of events (menu items chosen, clicks on the icon). The Linux side
// serves a StatusNotifierItem and its menu (com.canonical.dbusmenu) on the
// session bus from the GLib loop. Knows nothing of what the items mean.
#pragma once
#include "base/channel.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel, not premultiplied
};

struct TrayMenuItem {
    std::string id;  // empty: a separator
    std::string label;
};

struct TrayIconSpec {
    std::string id;  // the application's identity towards the tray host
    std::string tooltip;
    RgbaImage picture;
    std::vector<TrayMenuItem> menu;  // top to bottom
};

struct TrayMenuEvent {
    std::string item;  // the chosen item's id
};

enum class TrayIconEvent { left_click, left_double_click, middle_click, other };

// The icon in the notification area. Removing it (destroying this) closes
// both event queues.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
};

struct CreatedTray {
    std::unique_ptr<TrayIcon> icon;
    Receiver<TrayMenuEvent> menu_events;
    Receiver<TrayIconEvent> icon_events;
};

struct TrayCreation {
    std::optional<CreatedTray> tray;
    std::string error;  // why there is no tray
};

class TrayHost {
public:
    virtual ~TrayHost() = default;
    // Call on the window's thread; blocks until the icon exists or failed.
    virtual TrayCreation create(const TrayIconSpec& spec) = 0;
    // Call on the window's thread; returns at once. `done` runs once, on any
    // thread, when the host has answered; a host that never answers never
    // calls it. By default the same as create().
    virtual void start(const TrayIconSpec& spec, std::function<void(TrayCreation)> done) { done(create(spec)); }
};

std::shared_ptr<TrayHost> desktop_tray_host();

}  // namespace tarnwick::platform
