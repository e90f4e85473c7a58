// The tray icon and its menu ("Open Tarnwick", a separator, "Quit") and the
// two threads that turn the platform's tray events into TrayRequest values
// for the window. Decides nothing about the window itself.
#pragma once
#include "base/channel.hpp"
#include "platform/tray.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace tarnwick::tray {

enum class TrayRequest { Show, Quit };

inline constexpr std::string_view open_item = "open";
inline constexpr std::string_view quit_item = "quit";

struct Tray;
// The tray as it comes: nothing while the host has not answered, then one
// value, a Tray or none (logged). A host that never answers sends nothing.
using Coming = Receiver<std::optional<Tray>>;

struct Tray {
    Receiver<TrayRequest> requests;
    std::unique_ptr<platform::TrayIcon> icon;  // in the notification area while the Tray exists

    // Main thread, once. Nothing when the desktop has no tray (logged).
    static std::optional<Tray> create();
    // The same against any host; `repaint` is called after each request sent.
    static std::optional<Tray> create(platform::TrayHost& host, std::function<void()> repaint);
    // Main thread, once; returns at once, and the tray follows when the host
    // answers (then `repaint` is called too).
    static Coming start();
    static Coming start(platform::TrayHost& host, std::function<void()> repaint);
};

// The built-in picture as RGBA; a picture that does not decode is a defect
// of the build and stops the program.
platform::RgbaImage tray_picture();

// The icon as this client shows it: tooltip, picture and menu.
platform::TrayIconSpec tray_spec();

std::optional<TrayRequest> request_for(const platform::TrayMenuEvent& e);
std::optional<TrayRequest> request_for(platform::TrayIconEvent e);

}  // namespace tarnwick::tray
