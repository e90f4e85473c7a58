#include "tray/tray.hpp"

#include "base/assets.hpp"
#include "base/log.hpp"
#include "base/thread_name.hpp"
#include "base/repaint.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <cstring>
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

platform::RgbaImage tray_picture() {
    auto png = assets::bytes("tray_icon");
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) defect("the tray picture is a PNG");
    bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
              gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pix = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (!pix) {
        g_object_unref(loader);
        defect("the tray picture is a PNG");
    }
    GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pix, FALSE, 0, 0, 0);
    g_object_unref(loader);
    if (!rgba || gdk_pixbuf_get_bits_per_sample(rgba) != 8 || gdk_pixbuf_get_n_channels(rgba) != 4)
        defect("icon is well formed");
    platform::RgbaImage img;
    img.width = gdk_pixbuf_get_width(rgba);
    img.height = gdk_pixbuf_get_height(rgba);
    int stride = gdk_pixbuf_get_rowstride(rgba);
    const guint8* src = gdk_pixbuf_read_pixels(rgba);
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.pixels.data() + static_cast<std::size_t>(y) * img.width * 4, src + y * stride,
                    static_cast<std::size_t>(img.width) * 4);
    g_object_unref(rgba);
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
