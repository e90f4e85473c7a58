#include "tray/tray.hpp"

#include "base/assets.hpp"
#include "base/log.hpp"
#include "base/thread_name.hpp"
#include "base/repaint.hpp"

#include "base/lazy/vips_start.hpp"

#include <vips/vips.h>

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

// Decoded with libvips, which the window's icons have open already, so the
// tray loads no toolkit of its own. Empty when the library is missing.
platform::RgbaImage tray_picture() {
    platform::RgbaImage img;
    if (auto error = lazy::start_vips()) {
        log::get("tray")->warn("tray icon: no picture: {}", *error);
        return img;
    }
    auto png = assets::bytes("tray_icon");
    VipsImage* decoded = nullptr;
    if (vips_pngload_buffer(const_cast<unsigned char*>(png.data()), png.size(), &decoded, nullptr) != 0)
        defect("the tray picture is a PNG");
    VipsImage* rgba = decoded;
    int rc = 0;
    if (!vips_image_hasalpha(decoded)) {
        rc = vips_addalpha(decoded, &rgba, nullptr);
        g_object_unref(decoded);
    }
    if (rc != 0 || vips_image_get_bands(rgba) != 4 || vips_image_get_format(rgba) != VIPS_FORMAT_UCHAR)
        defect("icon is well formed");
    size_t size = 0;
    void* mem = vips_image_write_to_memory(rgba, &size);
    img.width = vips_image_get_width(rgba);
    img.height = vips_image_get_height(rgba);
    g_object_unref(rgba);
    if (!mem || size != static_cast<std::size_t>(img.width) * img.height * 4) defect("icon is well formed");
    const auto* bytes = static_cast<const unsigned char*>(mem);
    img.pixels.assign(bytes, bytes + size);
    g_free(mem);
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

std::optional<Tray> Tray::create(platform::TrayHost& host, std::function<void()> repaint) {
    auto made = host.create(tray_spec());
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

std::optional<Tray> Tray::create() {
    auto host = platform::desktop_tray_host();
    return create(*host, [] { repaint::request(); });
}

}  // namespace tarnwick::tray
