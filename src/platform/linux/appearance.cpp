// The color-scheme setting from org.freedesktop.portal.Settings: one Read at
// start, then the SettingChanged signal. Everything runs on the GLib loop;
// the main thread reads one atomic.
#include "platform/appearance.hpp"

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <string_view>

#include "base/log.hpp"
#include "platform/linux/glib_loop.hpp"
#include "platform/linux/session_bus.hpp"

namespace tarnwick::platform {
namespace {

// These names and the path make up the address of one setting. k_namespace and k_key serve twice:
// as the arguments of Read and as the filter on incoming signals.
constexpr const char* k_portal = "org.freedesktop.portal.Desktop";
constexpr const char* k_path = "/org/freedesktop/portal/desktop";
constexpr const char* k_iface = "org.freedesktop.portal.Settings";
constexpr const char* k_namespace = "org.freedesktop.appearance";
constexpr const char* k_key = "color-scheme";

// Written only by store() and read through color_scheme(); unknown until a reply or signal brings
// a value.
std::atomic<ColorScheme> g_scheme{ColorScheme::unknown};
// Guards g_changed and g_started; g_scheme is atomic and needs no lock.
std::mutex g_mutex;
std::function<void()> g_changed;
bool g_started = false;

// Read wraps the value in one variant more than the signal does; unwrap all.
GVariant* unwrap(GVariant* v) {
    // The extra reference lets the loop drop one per layer without using up the caller's. The
    // caller of unwrap() owns the result and must unref it.
    g_variant_ref(v);
    while (v && g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(v);
        g_variant_unref(v);
        v = inner;
    }
    return v;
}

void store(GVariant* value) {
    ColorScheme scheme = ColorScheme::unknown;
    if (GVariant* v = unwrap(value)) {
        if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) scheme = color_scheme_of(g_variant_get_uint32(v));
        g_variant_unref(v);
    }
    // The exchange publishes the value and tells whether it differs. A signal carrying 1 while the
    // scheme is already dark ends here, with no callback.
    if (g_scheme.exchange(scheme) == scheme) return;
    std::function<void()> changed;
    {
        // Copied under the lock but called outside it, so the callback may itself call
        // watch_color_scheme() without deadlocking.
        std::lock_guard lock(g_mutex);
        changed = g_changed;
    }
    if (changed) changed();
}

void on_read(GObject* source, GAsyncResult* result, gpointer) {
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &err);
    if (!reply) {
        // No portal, or one without the setting: the mode stays unknown.
        log::get("platform")->debug("no appearance setting: {}", err ? err->message : "?");
        if (err) g_error_free(err);
        return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    if (value) {
        store(value);
        g_variant_unref(value);
    }
    g_variant_unref(reply);
}

void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                gpointer) {
    // g_variant_get needs a format that fits the value, so a signal of another shape is dropped
    // first.
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The "&s" strings point into params and are not freed; value is a new reference, released
    // below whether or not it matched.
    g_variant_get(params, "(&s&sv)", &ns, &key, &value);
    if (std::string_view(ns) == k_namespace && std::string_view(key) == k_key) store(value);
    g_variant_unref(value);
}

void start_on_loop() {
    std::string error;
    GDBusConnection* bus = glib::session_bus(error);
    if (!bus) {
        log::get("platform")->debug("appearance not followed: {}", error);
        return;
    }
    // Subscribing comes before Read, so a change made while the reply is on its way is still
    // noticed.
    g_dbus_connection_signal_subscribe(bus, k_portal, k_iface, "SettingChanged", k_path, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, &on_changed, nullptr, nullptr);
    // After 2000 ms without an answer, on_read() gets an error and leaves g_scheme as it is.
    g_dbus_connection_call(bus, k_portal, k_path, k_iface, "Read", g_variant_new("(ss)", k_namespace, k_key),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &on_read, nullptr);
    g_object_unref(bus);
}

}  // namespace

ColorScheme color_scheme_of(std::uint32_t value) {
    if (value == 1) return ColorScheme::dark;
    if (value == 2) return ColorScheme::light;
    return ColorScheme::unknown;
}

// A later call only replaces the callback, since g_started is never reset and the signal is
// subscribed to at most once. The callback runs on the loop thread and gets no value: it must ask
// color_scheme().
void watch_color_scheme(std::function<void()> changed) {
    bool start = false;
    {
        std::lock_guard lock(g_mutex);
        g_changed = std::move(changed);
        start = !g_started;
        g_started = true;
    }
    if (start) glib::post(&start_on_loop);
}

ColorScheme color_scheme() { return g_scheme.load(); }

}  // namespace tarnwick::platform
