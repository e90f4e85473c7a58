#include "platform/tray.hpp"

#include "platform/linux/glib_loop.hpp"
#include "platform/linux/gtk_start.hpp"
#include "platform/linux/session_bus.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

namespace tarnwick::platform {
namespace {

using namespace std::chrono_literals;

// Lives on the loop thread while the icon exists; the signal handlers point
// at it, and dropping it closes the event queues.
struct Live {
    Sender<TrayMenuEvent> menu_tx;
    Sender<TrayIconEvent> icon_tx;
    struct Item {
        GtkWidget* widget;
        gulong handler;
    };
    std::vector<Item> items;
    GtkWidget* menu = nullptr;
    AppIndicator* indicator = nullptr;
    std::filesystem::path dir;
};

struct ItemRef {
    Live* live;
    std::string id;
};

void on_item(GtkMenuItem*, gpointer data) {
    auto* ref = static_cast<ItemRef*>(data);
    ref->live->menu_tx.send(TrayMenuEvent{ref->id});
}

void free_item_ref(gpointer data, GClosure*) { delete static_cast<ItemRef*>(data); }

void on_scroll(AppIndicator*, gint, guint, gpointer data) {
    static_cast<Live*>(data)->icon_tx.send(TrayIconEvent::other);
}

void remove_live(Live* live) {
    if (live->indicator) {
        g_signal_handlers_disconnect_by_data(live->indicator, live);
        app_indicator_set_status(live->indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(live->indicator);
    }
    // The menu's export may keep its items alive: no handler may outlive `live`.
    for (const auto& item : live->items) g_signal_handler_disconnect(item.widget, item.handler);
    if (live->menu) {
        gtk_widget_destroy(live->menu);
        g_object_unref(live->menu);
    }
    std::error_code ec;
    if (!live->dir.empty()) std::filesystem::remove_all(live->dir, ec);
    delete live;
}

class DesktopTrayIcon final : public TrayIcon {
public:
    explicit DesktopTrayIcon(Live* live) : live_(live) {}
    ~DesktopTrayIcon() override {
        Live* live = live_;
        glib::post([live] { remove_live(live); });
    }

private:
    Live* live_;
};

std::string take_error(GError* e) {
    std::string text = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    return text;
}

std::optional<std::string> check_tray_host() {
    std::string bus_error;
    GDBusConnection* bus = glib::session_bus(bus_error);
    if (!bus) return bus_error;
    GError* err = nullptr;
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner",
                                              g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
    g_object_unref(bus);
    if (!r) return "the session bus did not answer: " + take_error(err);
    gboolean has = FALSE;
    g_variant_get(r, "(b)", &has);
    g_variant_unref(r);
    if (!has) return std::string("no tray host (no StatusNotifierWatcher on the session bus)");
    return std::nullopt;
}

// The host reads the picture from a file: write it into a private folder.
std::optional<std::string> write_picture(const RgbaImage& img, Live& live, const std::string& name) {
    if (img.width <= 0 || img.height <= 0 ||
        img.pixels.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
        return std::string("the tray picture is malformed");
    GError* err = nullptr;
    gchar* dir = g_dir_make_tmp("tarnwick-tray-XXXXXX", &err);
    if (!dir) return "no folder for the tray picture: " + take_error(err);
    live.dir = dir;
    g_free(dir);
    GdkPixbuf* pix = gdk_pixbuf_new_from_data(img.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, img.width, img.height,
                                              img.width * 4, nullptr, nullptr);
    std::string path = (live.dir / (name + ".png")).string();
    gboolean saved = gdk_pixbuf_save(pix, path.c_str(), "png", &err, nullptr);
    g_object_unref(pix);
    if (!saved) return "could not write the tray picture: " + take_error(err);
    return std::nullopt;
}

TrayCreation create_on_loop(const TrayIconSpec& spec) {
    if (auto why = glib::ensure_gtk()) return {std::nullopt, *why};
    if (auto why = check_tray_host()) return {std::nullopt, *why};

    auto [menu_tx, menu_rx] = make_channel<TrayMenuEvent>();
    auto [icon_tx, icon_rx] = make_channel<TrayIconEvent>();
    auto* live = new Live{std::move(menu_tx), std::move(icon_tx), {}, nullptr, nullptr, {}};
    const std::string icon_name = spec.id + "-tray";
    if (auto why = write_picture(spec.picture, *live, icon_name)) {
        remove_live(live);
        return {std::nullopt, *why};
    }

    live->menu = gtk_menu_new();
    g_object_ref_sink(live->menu);
    for (const auto& item : spec.menu) {
        GtkWidget* w = item.id.empty() ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(item.label.c_str());
        if (!item.id.empty()) {
            gulong handler = g_signal_connect_data(w, "activate", G_CALLBACK(on_item), new ItemRef{live, item.id},
                                                   free_item_ref, GConnectFlags(0));
            live->items.push_back({w, handler});
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(live->menu), w);
    }
    gtk_widget_show_all(live->menu);

    live->indicator = app_indicator_new_with_path(spec.id.c_str(), icon_name.c_str(),
                                                  APP_INDICATOR_CATEGORY_APPLICATION_STATUS, live->dir.c_str());
    if (!live->indicator) {
        remove_live(live);
        return {std::nullopt, "the tray icon could not be made"};
    }
    app_indicator_set_title(live->indicator, spec.tooltip.c_str());
    app_indicator_set_menu(live->indicator, GTK_MENU(live->menu));
    // Tray hosts open an indicator's menu on a left click; a middle click
    // activates the first item (showing the window) instead.
    if (!live->items.empty()) app_indicator_set_secondary_activate_target(live->indicator, live->items.front().widget);
    g_signal_connect(live->indicator, "scroll-event", G_CALLBACK(on_scroll), live);
    app_indicator_set_status(live->indicator, APP_INDICATOR_STATUS_ACTIVE);

    CreatedTray made{std::make_unique<DesktopTrayIcon>(live), std::move(menu_rx), std::move(icon_rx)};
    return {std::move(made), {}};
}

class DesktopTrayHost final : public TrayHost {
public:
    TrayCreation create(const TrayIconSpec& spec) override {
        auto r = glib::call<std::shared_ptr<TrayCreation>>(
            [spec] { return std::make_shared<TrayCreation>(create_on_loop(spec)); }, 15s);
        if (!r) return {std::nullopt, "the tray did not answer in time"};
        return std::move(**r);
    }
};

}  // namespace

std::shared_ptr<TrayHost> desktop_tray_host() {
    static auto h = std::make_shared<DesktopTrayHost>();
    return h;
}

}  // namespace tarnwick::platform
