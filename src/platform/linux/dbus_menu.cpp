/*
 * Serves a fixed list of tray menu items as a D-Bus object. export_menu() moves the items and the
 * click callback into a heap-allocated Menu and registers it with GLib, which hands it back to
 * on_call() with each method call and frees it through free_menu(). on_call() unpacks the
 * arguments, checks ids with Menu::has(), and builds replies from layout() and properties(), while
 * clicks go through event() to the callback. Nothing changes a Menu once it is registered, so the
 * handlers share it without locks and the revision stays constant.
 */
#include "platform/linux/dbus_menu.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cstdint>

namespace tarnwick::platform::glib {
namespace {

// GLib checks calls against this description before on_call() runs, refusing unknown methods and
// wrongly typed arguments. The format strings in on_call() rely on that, so a signature changed
// here must be changed there too.
constexpr const char* k_xml = R"(<node>
  <interface name='com.canonical.dbusmenu'>
    <method name='GetLayout'>
      <arg type='i' name='parentId' direction='in'/><arg type='i' name='recursionDepth' direction='in'/>
      <arg type='as' name='propertyNames' direction='in'/>
      <arg type='u' name='revision' direction='out'/><arg type='(ia{sv}av)' name='layout' direction='out'/>
    </method>
    <method name='GetGroupProperties'>
      <arg type='ai' name='ids' direction='in'/><arg type='as' name='propertyNames' direction='in'/>
      <arg type='a(ia{sv})' name='properties' direction='out'/>
    </method>
    <method name='GetProperty'>
      <arg type='i' name='id' direction='in'/><arg type='s' name='name' direction='in'/>
      <arg type='v' name='value' direction='out'/>
    </method>
    <method name='Event'>
      <arg type='i' name='id' direction='in'/><arg type='s' name='eventId' direction='in'/>
      <arg type='v' name='data' direction='in'/><arg type='u' name='timestamp' direction='in'/>
    </method>
    <method name='EventGroup'>
      <arg type='a(isvu)' name='events' direction='in'/><arg type='ai' name='idErrors' direction='out'/>
    </method>
    <method name='AboutToShow'>
      <arg type='i' name='id' direction='in'/><arg type='b' name='needUpdate' direction='out'/>
    </method>
    <method name='AboutToShowGroup'>
      <arg type='ai' name='ids' direction='in'/>
      <arg type='ai' name='updatesNeeded' direction='out'/><arg type='ai' name='idErrors' direction='out'/>
    </method>
    <signal name='ItemsPropertiesUpdated'>
      <arg type='a(ia{sv})' name='updatedProps'/><arg type='a(ias)' name='removedProps'/>
    </signal>
    <signal name='LayoutUpdated'><arg type='u' name='revision'/><arg type='i' name='parent'/></signal>
    <signal name='ItemActivationRequested'><arg type='i' name='id'/><arg type='u' name='timestamp'/></signal>
    <property name='Version' type='u' access='read'/>
    <property name='TextDirection' type='s' access='read'/>
    <property name='Status' type='s' access='read'/>
    <property name='IconThemePath' type='as' access='read'/>
  </interface>
</node>)";

constexpr guint32 k_revision = 1;  // the menu never changes while served

// An item whose id is empty is a separator. The numeric ids used on the bus are positions in items
// plus one, not the items' own string ids.
struct Menu {
    std::vector<TrayMenuItem> items;
    std::function<void(const std::string&)> on_click;

    // With three items, 0 to 3 are valid while -1 and 4 are not. Code that indexes items with id -
    // 1 depends on this check, or on a loop over the same range, having come first.
    bool has(gint32 id) const { return id >= 0 && static_cast<std::size_t>(id) <= items.size(); }
};

// Property names asked for; empty means all.
struct Wanted {
    std::vector<std::string> names;
    bool operator()(const char* name) const {
        return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
    }
};

Wanted read_wanted(GVariant* strv) {
    Wanted w;
    gsize n = 0;
    // Only the array is allocated here; the strings belong to strv. They are copied into w, so the
    // caller may release strv straight away.
    const gchar** names = g_variant_get_strv(strv, &n);
    for (gsize i = 0; i < n; ++i) w.names.emplace_back(names[i]);
    g_free(names);
    return w;
}

// The id must already have passed has(). The result is a floating reference: the caller either
// places it in another variant with "@" or sinks and releases it.
GVariant* properties(const Menu& m, gint32 id, const Wanted& wanted) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    auto put = [&](const char* name, GVariant* value) {
        // The value was created before the filter is asked, so an unwanted one has no owner yet.
        // Sinking the floating reference and then releasing it frees it.
        if (wanted(name)) g_variant_builder_add(&b, "{sv}", name, value);
        else g_variant_unref(g_variant_ref_sink(value));
    };
    if (id == 0) {
        put("children-display", g_variant_new_string("submenu"));
    } else {
        const TrayMenuItem& item = m.items[static_cast<std::size_t>(id - 1)];
        if (item.id.empty()) {
            put("type", g_variant_new_string("separator"));
        } else {
            put("label", g_variant_new_string(item.label.c_str()));
            put("enabled", g_variant_new_boolean(TRUE));
        }
        put("visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&b);
}

// Only the root has children, so the recursion goes one level down. A depth of 0 gives the entry
// alone; a negative depth never reaches 0 and so means no limit. For two items, layout(0, 1) holds
// entries 1 and 2, each built with depth 0 and an empty child list.
GVariant* layout(const Menu& m, gint32 id, gint32 depth, const Wanted& wanted) {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (id == 0 && depth != 0)
        for (std::size_t i = 1; i <= m.items.size(); ++i)
            g_variant_builder_add(&children, "v", layout(m, static_cast<gint32>(i), depth - 1, wanted));
    // "av" consumes the children builder, which must be ended even when it is empty, and "@a{sv}"
    // takes over the floating properties.
    return g_variant_new("(i@a{sv}av)", id, properties(m, id, wanted), &children);
}

// True when the id names an entry; a click on a plain item is passed on.
bool event(const Menu& m, gint32 id, const char* kind) {
    if (!m.has(id)) return false;
    // Other event kinds, and events on the root, are accepted without effect: the id exists, so
    // the host gets no error.
    if (id > 0 && std::string_view(kind) == "clicked") {
        const TrayMenuItem& item = m.items[static_cast<std::size_t>(id - 1)];
        // A click on a separator is swallowed here. The callback receives the item's string id and
        // runs on the loop thread before the D-Bus reply is sent.
        if (!item.id.empty() && m.on_click) m.on_click(item.id);
    }
    return true;
}

void no_entry(GDBusMethodInvocation* inv, gint32 id) {
    g_dbus_method_invocation_return_error(inv, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no menu entry %d", id);
}

// Each path must answer inv exactly once, because returning a value or an error also gives up the
// invocation. That is why failed checks return right after no_entry().
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* args,
             GDBusMethodInvocation* inv, gpointer data) {
    const Menu& m = *static_cast<Menu*>(data);
    const std::string_view name = method;
    if (name == "GetLayout") {
        gint32 parent = 0, depth = 0;
        GVariant* names = nullptr;
        g_variant_get(args, "(ii@as)", &parent, &depth, &names);
        Wanted wanted = read_wanted(names);
        g_variant_unref(names);
        if (!m.has(parent)) return no_entry(inv, parent);
        g_dbus_method_invocation_return_value(inv, g_variant_new("(u@(ia{sv}av))", k_revision,
                                                                 layout(m, parent, depth, wanted)));
    } else if (name == "GetGroupProperties") {
        GVariant* ids = nullptr;
        GVariant* names = nullptr;
        g_variant_get(args, "(@ai@as)", &ids, &names);
        Wanted wanted = read_wanted(names);
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a(ia{sv})"));
        gsize n = 0;
        // The list points into ids, so ids is released only after the loop. Unknown ids are left
        // out without an error: asked for 1 and 9 in a two-item menu, the reply describes only 1.
        const auto* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &n, sizeof(gint32)));
        for (gsize i = 0; i < n; ++i)
            if (m.has(list[i])) g_variant_builder_add(&b, "(i@a{sv})", list[i], properties(m, list[i], wanted));
        g_variant_unref(ids);
        g_variant_unref(names);
        g_dbus_method_invocation_return_value(inv, g_variant_new("(a(ia{sv}))", &b));
    } else if (name == "GetProperty") {
        gint32 id = 0;
        const gchar* prop = nullptr;
        g_variant_get(args, "(i&s)", &id, &prop);
        if (!m.has(id)) return no_entry(inv, id);
        // Building a dictionary limited to this one name reuses the rules in properties(). The
        // lookup yields null when the entry lacks the property, as with "label" on a separator.
        GVariant* props = properties(m, id, Wanted{{prop}});
        GVariant* value = g_variant_lookup_value(props, prop, nullptr);
        // The lookup returned its own reference, so value outlives the dictionary.
        g_variant_unref(g_variant_ref_sink(props));
        if (!value)
            return g_dbus_method_invocation_return_error(inv, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                         "menu entry %d has no property %s", id, prop);
        // The reply's variant takes a reference of its own, so the one held here is still released
        // afterwards.
        g_dbus_method_invocation_return_value(inv, g_variant_new("(@v)", g_variant_new_variant(value)));
        g_variant_unref(value);
    } else if (name == "Event") {
        gint32 id = 0;
        const gchar* kind = nullptr;
        // The null pointers skip the event data and the timestamp; kind points into args and is
        // not freed.
        g_variant_get(args, "(i&svu)", &id, &kind, nullptr, nullptr);
        if (!event(m, id, kind)) return no_entry(inv, id);
        g_dbus_method_invocation_return_value(inv, nullptr);
    } else if (name == "EventGroup") {
        GVariantIter* events = nullptr;
        g_variant_get(args, "(a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gint32 id = 0;
        const gchar* kind = nullptr;
        GVariant* payload = nullptr;
        guint32 stamp = 0;
        // payload is a new reference on each turn and must be released even though it is unused. A
        // bad id is noted in errors and the remaining events are still handled.
        while (g_variant_iter_next(events, "(i&svu)", &id, &kind, &payload, &stamp)) {
            if (!event(m, id, kind)) g_variant_builder_add(&errors, "i", id);
            g_variant_unref(payload);
        }
        g_variant_iter_free(events);
        g_dbus_method_invocation_return_value(inv, g_variant_new("(ai)", &errors));
    } else if (name == "AboutToShow") {
        gint32 id = 0;
        g_variant_get(args, "(i)", &id);
        if (!m.has(id)) return no_entry(inv, id);
        // FALSE tells the host that its copy of the layout is still current, which holds because
        // the menu is fixed. The group form below leaves updates empty for the same reason.
        g_dbus_method_invocation_return_value(inv, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
        GVariant* ids = nullptr;
        g_variant_get(args, "(@ai)", &ids);
        GVariantBuilder updates, errors;
        g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gsize n = 0;
        const auto* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &n, sizeof(gint32)));
        for (gsize i = 0; i < n; ++i)
            if (!m.has(list[i])) g_variant_builder_add(&errors, "i", list[i]);
        g_variant_unref(ids);
        g_dbus_method_invocation_return_value(inv, g_variant_new("(aiai)", &updates, &errors));
    } else {
        g_dbus_method_invocation_return_error(inv, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                              method);
    }
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError** error,
                 gpointer) {
    const std::string_view prop = name;
    if (prop == "Version") return g_variant_new_uint32(3);
    if (prop == "TextDirection") return g_variant_new_string("ltr");
    if (prop == "Status") return g_variant_new_string("normal");
    if (prop == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    // GLib expects a null result to come with error set.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
}

// There is no property setter, as the properties in k_xml are all read-only.
const GDBusInterfaceVTable k_vtable = {on_call, on_get, nullptr, {}};

void free_menu(gpointer data) { delete static_cast<Menu*>(data); }

}  // namespace

unsigned export_menu(GDBusConnection* bus, const std::string& path, std::vector<TrayMenuItem> items,
                     std::function<void(const std::string& item)> on_click, std::string& error) {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(k_xml, nullptr);  // a constant: never freed
    auto* menu = new Menu{std::move(items), std::move(on_click)};
    GError* err = nullptr;
    // GLib delivers calls in the main context that is the thread's default at registration, so
    // this must run on the loop thread for the handlers to run there. From here the registration
    // owns menu, and unregistering the id frees it together with the callback.
    guint id = g_dbus_connection_register_object(bus, path.c_str(), node->interfaces[0], &k_vtable, menu, free_menu,
                                                 &err);
    if (id == 0) {
        // GLib versions differ on whether a failed registration frees the
        // data: leave it rather than risk freeing it twice.
        error = std::string("the tray menu could not be served: ") + (err ? err->message : "unknown error");
        if (err) g_error_free(err);
    }
    return id;
}

}  // namespace tarnwick::platform::glib
