/*
 * Puts an icon and its menu on the session bus and registers them with the desktop's tray host.
 * The bus work runs on the GLib loop thread: serve_on_loop finds the host, exports menu and item
 * and takes a bus name, then the registration is sent, blocking for create() and without waiting
 * for start(). Success goes through shown(), which adds a watch that registers the icon again with
 * a new host; failure goes through take_down(). Clicks and menu choices travel back through
 * channels, and destroying the icon object posts its removal to the loop.
 */
#include "platform/tray.hpp"

#include "base/log.hpp"
#include "platform/linux/dbus_menu.hpp"
#include "platform/linux/glib_loop.hpp"
#include "platform/linux/session_bus.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <memory>
#include <variant>

namespace tarnwick::platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* k_watcher = "org.kde.StatusNotifierWatcher";
constexpr const char* k_watcher_path = "/StatusNotifierWatcher";
constexpr const char* k_item_path = "/StatusNotifierItem";
constexpr const char* k_menu_path = "/MenuBar";
constexpr int k_call_ms = 5000;

// GDBus checks calls against this description before the handlers see them. A property added here
// also needs an answer of the same type in on_item_get.
constexpr const char* k_item_xml = R"(<node>
  <interface name='org.kde.StatusNotifierItem'>
    <property name='Category' type='s' access='read'/>
    <property name='Id' type='s' access='read'/>
    <property name='Title' type='s' access='read'/>
    <property name='Status' type='s' access='read'/>
    <property name='WindowId' type='i' access='read'/>
    <property name='IconName' type='s' access='read'/>
    <property name='IconPixmap' type='a(iiay)' access='read'/>
    <property name='ToolTip' type='(sa(iiay)ss)' access='read'/>
    <property name='ItemIsMenu' type='b' access='read'/>
    <property name='Menu' type='o' access='read'/>
    <method name='ContextMenu'><arg type='i' name='x' direction='in'/><arg type='i' name='y' direction='in'/></method>
    <method name='Activate'><arg type='i' name='x' direction='in'/><arg type='i' name='y' direction='in'/></method>
    <method name='SecondaryActivate'>
      <arg type='i' name='x' direction='in'/><arg type='i' name='y' direction='in'/>
    </method>
    <method name='Scroll'>
      <arg type='i' name='delta' direction='in'/><arg type='s' name='orientation' direction='in'/>
    </method>
    <signal name='NewTitle'/>
    <signal name='NewIcon'/>
    <signal name='NewToolTip'/>
    <signal name='NewStatus'><arg type='s' name='status'/></signal>
  </interface>
</node>)";

// What the item's handlers read; owned by the item's registration.
struct Item {
    std::string id;
    std::string title;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;  // ARGB32 in network byte order, as the host wants it
    Sender<TrayIconEvent> icon_tx;
};

// What the name watch needs to register the item again with a new host.
struct Watch {
    // A reference of its own, dropped in free_watch.
    GDBusConnection* bus;
    std::string name;
    // Empty while no host is known. on_host_appeared compares against it to tell a new host from
    // the one already served.
    std::string owner;  // the host's unique name the item is registered with
};

std::string take_error(GError* e) {
    std::string text = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    return text;
}

// Moves alpha to the front of each pixel: the bytes 10, 20, 30, 255 become 255, 10, 20, 30. It
// works byte by byte, so the result does not depend on the machine's byte order.
std::vector<std::uint8_t> argb_of(const RgbaImage& img) {
    std::vector<std::uint8_t> out(img.pixels.size());
    for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4) {
        out[i] = img.pixels[i + 3];
        out[i + 1] = img.pixels[i];
        out[i + 2] = img.pixels[i + 1];
        out[i + 3] = img.pixels[i + 2];
    }
    return out;
}

GVariant* pixmaps(const Item& item) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
    // The bytes are copied into the variant, so it does not depend on the item afterwards. "@ay"
    // below inserts this ready-made value, giving an array that holds one picture.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, item.argb.data(), item.argb.size(), 1);
    g_variant_builder_add(&b, "(ii@ay)", item.width, item.height, bytes);
    return g_variant_builder_end(&b);
}

void on_item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                  GDBusMethodInvocation* inv, gpointer data) {
    auto* item = static_cast<Item*>(data);
    const std::string_view name = method;
    // A left click is Activate, a middle click SecondaryActivate: both bring
    // the window; the host opens the menu itself on a right click.
    if (name == "Activate") item->icon_tx.send(TrayIconEvent::left_click);
    else if (name == "SecondaryActivate") item->icon_tx.send(TrayIconEvent::middle_click);
    else item->icon_tx.send(TrayIconEvent::other);
    // The declared methods have no out arguments, so an empty reply fits each of them, and the
    // host is not left waiting.
    g_dbus_method_invocation_return_value(inv, nullptr);
}

GVariant* on_item_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                      GError** error, gpointer data) {
    const Item& item = *static_cast<Item*>(data);
    const std::string_view name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(item.id.c_str());
    if (name == "Title") return g_variant_new_string(item.title.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconName") return g_variant_new_string("");
    if (name == "IconPixmap") return pixmaps(item);
    if (name == "ToolTip") {
        // An empty array has no element to show its type, so the builder names it. g_variant_new
        // ends the builder itself.
        GVariantBuilder none;
        g_variant_builder_init(&none, G_VARIANT_TYPE("a(iiay)"));
        return g_variant_new("(sa(iiay)ss)", "", &none, item.title.c_str(), "");
    }
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "Menu") return g_variant_new_object_path(k_menu_path);
    // Returning null requires the error to be set, since GDBus passes it on to the caller.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
}

// There is no setter, as the description declares its properties read-only.
const GDBusInterfaceVTable k_item_vtable = {on_item_call, on_item_get, nullptr, {}};

void free_item(gpointer data) { delete static_cast<Item*>(data); }
void free_watch(gpointer data) {
    auto* w = static_cast<Watch*>(data);
    g_object_unref(w->bus);
    delete w;
}

// The host's unique name, or why there is none.
std::optional<std::string> host_owner(GDBusConnection* bus, std::string& why) {
    GError* err = nullptr;
    // Asked before GetNameOwner so that a desktop without a tray gets its own plain message
    // instead of a bus error.
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", k_watcher),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, k_call_ms, nullptr, &err);
    if (!r) {
        why = "the session bus did not answer: " + take_error(err);
        return std::nullopt;
    }
    gboolean has = FALSE;
    g_variant_get(r, "(b)", &has);
    g_variant_unref(r);
    if (!has) {
        why = "no tray host (no StatusNotifierWatcher on the session bus)";
        return std::nullopt;
    }
    // The host can leave between the two calls, so this one may fail although the first said yes.
    // err is still null here, because the first call succeeded.
    r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetNameOwner", g_variant_new("(s)", k_watcher), G_VARIANT_TYPE("(s)"),
                                    G_DBUS_CALL_FLAGS_NONE, k_call_ms, nullptr, &err);
    if (!r) {
        why = "the tray host went away: " + take_error(err);
        return std::nullopt;
    }
    const gchar* owner = nullptr;
    g_variant_get(r, "(&s)", &owner);
    // owner points into the reply, so it is copied before the reply is released.
    std::string out = owner;
    g_variant_unref(r);
    return out;
}

std::optional<std::string> own_name(GDBusConnection* bus, const std::string& name) {
    GError* err = nullptr;
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", name.c_str(), 4u /* do not queue */),
                                              G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, k_call_ms, nullptr, &err);
    if (!r) return "the tray's bus name: " + take_error(err);
    guint32 answer = 0;
    g_variant_get(r, "(u)", &answer);
    g_variant_unref(r);
    // 1 means that this connection now owns the name. As queuing is ruled out, a name held by
    // someone else is refused at once.
    if (answer != 1) return "the tray's bus name " + name + " is taken";
    return std::nullopt;
}

// Makes a floating variant, which the D-Bus call it is passed to takes over. It can't be kept for
// a second call.
GVariant* registration(const std::string& name) { return g_variant_new("(s)", name.c_str()); }

// Blocks the loop thread until the host answers or the call times out; start_on_loop and
// on_host_appeared send the same request without waiting.
std::optional<std::string> register_item(GDBusConnection* bus, const std::string& name) {
    GError* err = nullptr;
    GVariant* r = g_dbus_connection_call_sync(bus, k_watcher, k_watcher_path, k_watcher, "RegisterStatusNotifierItem",
                                              registration(name), nullptr, G_DBUS_CALL_FLAGS_NONE, k_call_ms, nullptr,
                                              &err);
    if (!r) return "the tray host refused the icon: " + take_error(err);
    g_variant_unref(r);
    return std::nullopt;
}

// Gets no Watch, so an answer that arrives after the icon was taken down touches nothing that is
// already freed.
void registered_again(GObject* bus, GAsyncResult* result, gpointer) {
    GError* err = nullptr;
    GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &err);
    if (r) {
        g_variant_unref(r);
        log::get("tray")->info("tray icon: shown again by the new tray host");
    } else {
        log::get("tray")->warn("tray icon: the new tray host refused it: {}", take_error(err));
    }
}

// A tray host that starts (or restarts) knows nothing of the icon.
void on_host_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
    auto* w = static_cast<Watch*>(data);
    // A new watch first reports the host that is already there. If the icon was registered with
    // ":1.20", that report is ignored; a restarted host shows up as, say, ":1.31" and is asked to
    // take the icon.
    if (w->owner == owner) return;
    w->owner = owner;
    g_dbus_connection_call(w->bus, k_watcher, k_watcher_path, k_watcher, "RegisterStatusNotifierItem",
                           registration(w->name), nullptr, G_DBUS_CALL_FLAGS_NONE, k_call_ms, nullptr,
                           registered_again, nullptr);
}

void on_host_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* w = static_cast<Watch*>(data);
    // Clearing the owner logs the loss once and makes the next host count as new.
    if (w->owner.empty()) return;
    w->owner.clear();
    log::get("tray")->info("tray icon: the tray host went away; waiting for it to come back");
}

// Everything the icon holds on the bus, taken down on the loop thread.
struct Exported {
    // Null, zero or false means "not made yet", which lets take_down handle a half-built icon.
    // Copies share the one bus reference and the same ids, so only one of them may be passed to
    // take_down.
    GDBusConnection* bus = nullptr;
    std::string name;
    guint item = 0;
    guint menu = 0;
    guint watch = 0;
    bool named = false;
};

// The watch goes first, so that no host appearing meanwhile is offered an icon on its way out. The
// bus reference goes last because the steps before it use the connection. Unregistering the item
// also frees its Item.
void take_down(const Exported& e) {
    if (e.watch) g_bus_unwatch_name(e.watch);
    if (e.item) g_dbus_connection_unregister_object(e.bus, e.item);
    if (e.menu) g_dbus_connection_unregister_object(e.bus, e.menu);
    if (e.named)
        g_dbus_connection_call(e.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "ReleaseName", g_variant_new("(s)", e.name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                               k_call_ms, nullptr, nullptr, nullptr);
    if (e.bus) g_object_unref(e.bus);
}

class DesktopTrayIcon final : public TrayIcon {
public:
    explicit DesktopTrayIcon(Exported e) : exported_(std::move(e)) {}
    ~DesktopTrayIcon() override {
        // The closure takes a copy, since this object is gone by the time it runs. Posting also
        // lets the owner destroy the icon on another thread.
        glib::post([e = exported_] { take_down(e); });
    }

private:
    Exported exported_;
};

// Leaves e with ids and a bus pointer that are no longer valid, so it must not be used or taken
// down again.
TrayCreation fail(Exported& e, std::string why) {
    take_down(e);
    return {std::nullopt, std::move(why)};
}

// The icon served and named on the bus, not yet registered with the host.
struct Served {
    Exported e;
    // The host found before registering; shown() hands it to the watch as the one already served.
    std::string owner;
    Receiver<TrayMenuEvent> menu_rx;
    Receiver<TrayIconEvent> icon_rx;
};

std::variant<Served, std::string> serve_on_loop(const TrayIconSpec& spec) {
    const RgbaImage& img = spec.picture;
    // Needs exactly four bytes per pixel: a 22 by 22 picture must have 1936. The sides are widened
    // before they are multiplied, so the product is not computed in int.
    if (img.width <= 0 || img.height <= 0 ||
        img.pixels.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
        return std::string("the tray picture is malformed");

    Exported e;
    std::string why;
    e.bus = glib::session_bus(why);
    if (!e.bus) return why;
    auto owner = host_owner(e.bus, why);
    // From here on a failure must release the bus reference and whatever has been exported so far.
    auto failed = [&](std::string text) {
        take_down(e);
        return std::variant<Served, std::string>(std::move(text));
    };
    if (!owner) return failed(why);

    static std::atomic<unsigned> made{0};
    // The counter keeps names apart within the process: the second icon of process 4711 becomes
    // "org.kde.StatusNotifierItem-4711-2".
    e.name = fmt::format("org.kde.StatusNotifierItem-{}-{}", ::getpid(), ++made);
    auto [menu_tx, menu_rx] = make_channel<TrayMenuEvent>();
    auto [icon_tx, icon_rx] = make_channel<TrayIconEvent>();

    // The menu is exported before the item, whose Menu property gives the path k_menu_path to the
    // host.
    e.menu = glib::export_menu(
        e.bus, k_menu_path, spec.menu, [tx = std::move(menu_tx)](const std::string& id) { tx.send({id}); }, why);
    if (!e.menu) return failed(why);

    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(k_item_xml, nullptr);  // a constant: never freed
    // The picture is converted once here, and later reads of IconPixmap are served from the item's
    // copy.
    auto* item = new Item{spec.id, spec.tooltip, img.width, img.height, argb_of(img), std::move(icon_tx)};
    GError* err = nullptr;
    e.item = g_dbus_connection_register_object(e.bus, k_item_path, node->interfaces[0], &k_item_vtable, item,
                                               free_item, &err);
    if (!e.item) return failed("the tray icon could not be served: " + take_error(err));

    // The name is taken once menu and item are in place, so whoever finds the name can already
    // read both.
    if (auto refused = own_name(e.bus, e.name)) return failed(*refused);
    // Set only after success, so take_down does not release a name that was never obtained.
    e.named = true;
    return Served{std::move(e), std::move(*owner), std::move(menu_rx), std::move(icon_rx)};
}

// Registered: the icon watches for the host coming back and is handed over.
TrayCreation shown(Served s) {
    // The watch gets its own bus reference and copies of the strings, because s is moved from
    // below.
    auto* watch = new Watch{G_DBUS_CONNECTION(g_object_ref(s.e.bus)), s.e.name, s.owner};
    // The id must be stored before s.e moves into the icon, or take_down could not end the watch.
    // If the host changed since it was looked up, the first report carries another owner and
    // registers the icon again.
    s.e.watch = g_bus_watch_name_on_connection(s.e.bus, k_watcher, G_BUS_NAME_WATCHER_FLAGS_NONE, on_host_appeared,
                                               on_host_vanished, watch, free_watch);
    CreatedTray tray{std::make_unique<DesktopTrayIcon>(std::move(s.e)), std::move(s.menu_rx), std::move(s.icon_rx)};
    return {std::move(tray), {}};
}

TrayCreation create_on_loop(const TrayIconSpec& spec) {
    auto served = serve_on_loop(spec);
    // The text means that serve_on_loop has already cleaned up, so there is nothing to take down
    // here.
    if (auto* why = std::get_if<std::string>(&served)) return {std::nullopt, std::move(*why)};
    Served& s = std::get<Served>(served);
    if (auto refused = register_item(s.e.bus, s.e.name)) return fail(s.e, *refused);
    return shown(std::move(s));
}

// A registration waiting for the host's answer, for as long as it takes.
struct Registering {
    // Keeps the exported icon and the receiving ends of its channels together until the answer
    // comes.
    Served served;
    std::function<void(TrayCreation)> done;
};

void registered(GObject* bus, GAsyncResult* result, gpointer data) {
    // Takes ownership back from the pending call, so the request is freed on both ways out.
    std::unique_ptr<Registering> r(static_cast<Registering*>(data));
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &err);
    // done runs on the loop thread, here as well as on success, so it should not block.
    if (!reply) return r->done(fail(r->served.e, "the tray host refused the icon: " + take_error(err)));
    g_variant_unref(reply);
    r->done(shown(std::move(r->served)));
}

void start_on_loop(const TrayIconSpec& spec, std::function<void(TrayCreation)> done) {
    auto served = serve_on_loop(spec);
    // When serving fails, done is called at once, before any request is sent to the host.
    if (auto* why = std::get_if<std::string>(&served)) return done({std::nullopt, std::move(*why)});
    // On the heap because the answer comes after this function has returned; registered() frees
    // it.
    auto* r = new Registering{std::move(std::get<Served>(served)), std::move(done)};
    // No time limit: the window goes on without a tray meanwhile, and a late
    // answer still brings the icon.
    g_dbus_connection_call(r->served.e.bus, k_watcher, k_watcher_path, k_watcher, "RegisterStatusNotifierItem",
                           registration(r->served.e.name), nullptr, G_DBUS_CALL_FLAGS_NONE, G_MAXINT, nullptr,
                           registered, r);
}

class DesktopTrayHost final : public TrayHost {
public:
    void start(const TrayIconSpec& spec, std::function<void(TrayCreation)> done) override {
        // spec is copied into the closure, as the caller's reference may be gone before the loop
        // gets to it.
        glib::post([spec, done = std::move(done)]() mutable { start_on_loop(spec, std::move(done)); });
    }
    TrayCreation create(const TrayIconSpec& spec) override {
        // The closure owns a copy of spec because it may still run after the wait is over. An icon
        // finished too late is destroyed along with the unclaimed result, and its destructor takes
        // it off the bus.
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
