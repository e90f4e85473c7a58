/*
 * Plays both sides a tray icon talks to: the watcher it registers with and the host that reads its
 * menu. Registrations are stored under the mutex and wake wait_for(), which gives the test its
 * Items. From an Item, choose() reads the Menu property, fetches the layout at that path, looks up
 * the label and sends the click, with blocking bus calls made through call(). After
 * hold_answers(), registrations stay unanswered until answer_now() or destruction.
 */
#include "support/fake_tray_watcher.hpp"

#include <gio/gio.h>

namespace tarnwick::test {
namespace {

constexpr const char* k_xml = R"(<node>
  <interface name='org.kde.StatusNotifierWatcher'>
    <method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>
    <method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>
    <property name='RegisteredStatusNotifierItems' type='as' access='read'/>
    <property name='IsStatusNotifierHostRegistered' type='b' access='read'/>
    <property name='ProtocolVersion' type='i' access='read'/>
    <signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>
    <signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>
    <signal name='StatusNotifierHostRegistered'/>
  </interface>
</node>)";

// A missing key or a value that is not a string gives an empty text. The string is borrowed from
// props, hence the copy.
std::string text_of(GVariant* props, const char* key) {
    const gchar* s = nullptr;
    return g_variant_lookup(props, key, "&s", &s) ? std::string(s) : std::string();
}

}  // namespace

FakeTrayWatcher::FakeTrayWatcher(const std::string& bus_address) {
    service_ = std::make_unique<BusService>(
        bus_address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", k_xml,
        [this](const std::string& sender, const std::string& method, GVariant* args) -> GVariant* {
            if (method != "RegisterStatusNotifierItem") return nullptr;
            const gchar* s = nullptr;
            // From sender :1.7, the text "/Tray" becomes bus :1.7 with path /Tray, while
            // "org.example.App" becomes that bus name with path /StatusNotifierItem.
            g_variant_get(args, "(&s)", &s);
            // Items give either their bus name or an object path on the sender.
            Item item = s[0] == '/' ? Item{sender, s} : Item{s, "/StatusNotifierItem"};
            std::unique_lock lock(mutex_);
            items_.push_back(std::move(item));
            // Signalled before the wait below, which gives up the mutex, so wait_for() sees an
            // item whose registration is still unanswered.
            changed_.notify_all();
            // Held, the answer waits on the service's own thread.
            changed_.wait(lock, [&] { return !holding_ || ending_; });
            return nullptr;
        },
        [](const std::string& name) -> GVariant* {
            if (name == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
            if (name == "ProtocolVersion") return g_variant_new_int32(0);
            if (name == "RegisteredStatusNotifierItems") return g_variant_new_strv(nullptr, 0);
            return nullptr;
        });
}

FakeTrayWatcher::~FakeTrayWatcher() {
    {
        std::lock_guard lock(mutex_);
        // Frees a held registration, which would otherwise wait for an answer_now() that never
        // comes. The service is then reset while the mutex and condition variable its handler uses
        // still exist.
        ending_ = true;
    }
    changed_.notify_all();
    service_.reset();
}

void FakeTrayWatcher::hold_answers() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void FakeTrayWatcher::answer_now() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    changed_.notify_all();
}

std::vector<FakeTrayWatcher::Item> FakeTrayWatcher::wait_for(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return items_.size() >= count; });
    return items_;
}

GVariant* FakeTrayWatcher::call(const Item& item, const std::string& path, const char* iface, const char* method,
                                GVariant* args, std::string& error) {
    GError* err = nullptr;
    // Blocks for at most 5000 ms. A floating args is taken over by the call, so callers do not
    // release it; the reply, when not null, is theirs to unref.
    GVariant* r = g_dbus_connection_call_sync(service_->connection(), item.bus.c_str(), path.c_str(), iface, method,
                                              args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
    if (!r) {
        error = err ? err->message : "unknown error";
        if (err) g_error_free(err);
    }
    return r;
}

GVariant* FakeTrayWatcher::property(const Item& item, const char* name) {
    std::string error;
    GVariant* r = call(item, item.path, "org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), error);
    if (!r) return nullptr;
    GVariant* v = nullptr;
    // Get wraps the value in a variant; v is a new reference that outlives r and that the caller
    // must unref.
    g_variant_get(r, "(v)", &v);
    g_variant_unref(r);
    return v;
}

std::optional<std::vector<FakeTrayWatcher::MenuEntry>> FakeTrayWatcher::menu(const Item& item,
                                                                             const std::string& menu_path,
                                                                             std::string& error) {
    // Asks from the root (0) to any depth (-1), with an empty name list meaning all properties.
    // The reply is a revision and the root node, whose third member holds the children; only that
    // first level is turned into entries.
    GVariant* r = call(item, menu_path, "com.canonical.dbusmenu", "GetLayout",
                       g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), error);
    if (!r) return std::nullopt;
    GVariant* root = g_variant_get_child_value(r, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    std::vector<MenuEntry> out;
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        MenuEntry e;
        gint32 id = 0;
        GVariant* props = nullptr;
        GVariant* sub = nullptr;
        g_variant_get(child, "(i@a{sv}@av)", &id, &props, &sub);
        e.id = id;
        e.type = text_of(props, "type");
        e.label = text_of(props, "label");
        gboolean enabled = FALSE;
        e.enabled = g_variant_lookup(props, "enabled", "b", &enabled) && enabled;
        out.push_back(std::move(e));
        g_variant_unref(props);
        g_variant_unref(sub);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(r);
    return out;
}

std::string FakeTrayWatcher::choose(const Item& item, const std::string& label) {
    GVariant* path = property(item, "Menu");
    if (!path) return "the item has no menu";
    const std::string menu_path = g_variant_get_string(path, nullptr);
    g_variant_unref(path);
    std::string error;
    auto entries = menu(item, menu_path, error);
    if (!entries) return error;
    int id = -1;
    // The loop runs on after a match, so of several equal labels the last wins. With Open as 3 and
    // Quit as 4, "Quit" gives 4; an unknown label leaves -1.
    for (const auto& entry : *entries)
        if (entry.label == label) id = entry.id;
    if (id < 0) return "no entry " + label;
    GVariant* r = call(item, menu_path, "com.canonical.dbusmenu", "Event",
                       g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), error);
    // The call waits for the reply, so the empty text below means the item has answered the click.
    if (!r) return error;
    g_variant_unref(r);
    return "";
}

}  // namespace tarnwick::test
