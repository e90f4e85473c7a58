#include "tray/tray.hpp"

#include "base/assets.hpp"
#include "base/log.hpp"
#include "base/thread_name.hpp"
#include "base/repaint.hpp"



#include <cstdlib>
#include <system_error>
#include <thread>

namespace tarnwick::tray {
namespace {

[[noreturn]] void defect(const char* what) {
    log::get("tray")->critical("{}", what);
    std::abort();
}

// One thread per event queue: waits, maps, sends, repaints; ends when the
// queue closes or the window's receiver is gone.
template <typename Event>
void pump(const char* name, Receiver<Event> events, Sender<TrayRequest> tx, std::function<void()> repaint) {
    name_this_thread(name);
    while (auto e = events.recv()) {
        auto req = request_for(*e);
        if (!req) continue;
        if (!tx.send(*req)) return;
        if (repaint) repaint();
    }
}

}  // namespace

std::optional<TrayRequest> request_for(const platform::TrayMenuEvent& e) {
    if (e.item == open_item) return TrayRequest::Show;
    if (e.item == quit_item) return TrayRequest::Quit;
    return std::nullopt;
}

std::optional<TrayRequest> request_for(platform::TrayIconEvent e) {
    switch (e) {
        case platform::TrayIconEvent::left_click:
        case platform::TrayIconEvent::left_double_click:
        case platform::TrayIconEvent::middle_click: return TrayRequest::Show;
        case platform::TrayIconEvent::other: break;
    }
    return std::nullopt;
}

// Decoded when the program was built (width, height, then RGBA rows), so
// showing the tray loads no picture library.
platform::RgbaImage tray_picture() {
    platform::RgbaImage img;
    auto bytes = assets::bytes("tray_icon_pixels");
    auto number = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
               std::uint32_t(bytes[at + 3]) << 24;
    };
    if (bytes.size() < 8) defect("the tray picture is built in");
    const std::uint32_t width = number(0), height = number(4);
    if (width == 0 || height == 0 || width > 1024 || height > 1024 ||
        bytes.size() != 8 + std::size_t{width} * height * 4)
        defect("the tray picture is built in");
    img.width = static_cast<int>(width);
    img.height = static_cast<int>(height);
    img.pixels.assign(bytes.begin() + 8, bytes.end());
    log::get("tray")->info("tray icon: from the bundled picture");
    return img;
}

platform::TrayIconSpec tray_spec() {
    return {
        .id = "tarnwick",
        .tooltip = "Tarnwick",
        .picture = tray_picture(),
        .menu = {{std::string(open_item), "Open Tarnwick"}, {"", ""}, {std::string(quit_item), "Quit"}},
    };
}

namespace {

// The host's answer made into a Tray with its two pumps, or none.
std::optional<Tray> from_answer(platform::TrayCreation made, const std::function<void()>& repaint) {
    if (!made.tray) {
        log::get("tray")->info("no tray: {}", made.error);
        return std::nullopt;
    }
    auto [tx, rx] = make_channel<TrayRequest>();
    try {
        std::thread(pump<platform::TrayMenuEvent>, "tarnwick-tray-menu", std::move(made.tray->menu_events), tx,
                    repaint)
            .detach();
        std::thread(pump<platform::TrayIconEvent>, "tarnwick-tray-icon", std::move(made.tray->icon_events), tx,
                    repaint)
            .detach();
    } catch (const std::system_error& e) {
        log::get("tray")->warn("no tray: {}", e.what());
        return std::nullopt;  // the icon goes with `made`; a started thread ends as its queue closes
    }
    return Tray{std::move(rx), std::move(made.tray->icon)};
}

}  // namespace

std::optional<Tray> Tray::create(platform::TrayHost& host, std::function<void()> repaint) {
    return from_answer(host.create(tray_spec()), repaint);
}

Coming Tray::start(platform::TrayHost& host, std::function<void()> repaint) {
    auto [tx, rx] = make_channel<std::optional<Tray>>();
    host.start(tray_spec(), [tx = std::move(tx), repaint](platform::TrayCreation made) {
        // A window already gone drops the tray, and the icon with it.
        if (tx.send(from_answer(std::move(made), repaint)) && repaint) repaint();
    });
    return std::move(rx);
}

Coming Tray::start() {
    auto host = platform::desktop_tray_host();
    return start(*host, [] { repaint::request(); });
}

std::optional<Tray> Tray::create() {
    auto host = platform::desktop_tray_host();
    return create(*host, [] { repaint::request(); });
}

}  // namespace tarnwick::tray
