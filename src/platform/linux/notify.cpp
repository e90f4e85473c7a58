/*
 * Shows notifications through libnotify, with the D-Bus and libnotify work done on the GLib loop
 * thread. check() waits for the server's answer, while post() returns at once and reports a
 * failure later through on_failed, on the loop thread. A shown notification and its click closure
 * live until the closed signal drops the reference to them.
 */
#include "platform/notify.hpp"

#include "base/lazy/lazy.hpp"
#include "platform/linux/glib_loop.hpp"
#include "platform/linux/session_bus.hpp"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <fmt/format.h>

#include <string_view>

namespace tarnwick::platform {
namespace {

using namespace std::chrono_literals;

// What a posted notification keeps until the server closes it.
struct Posted {
    std::function<void()> on_click;
    // Set by the first click, so a repeated action does not run on_click again.
    bool clicked = false;
};

void on_default_action(NotifyNotification*, char*, gpointer data) {
    auto* p = static_cast<Posted*>(data);
    if (p->clicked) return;
    p->clicked = true;
    if (p->on_click) p->on_click();
}

// Drops the reference made in post(). The action goes with the notification, and free_posted then
// deletes its Posted.
void on_closed(NotifyNotification* n, gpointer) { g_object_unref(n); }

void free_posted(gpointer data) { delete static_cast<Posted*>(data); }

std::string take_error(GError* e) {
    std::string text = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    return text;
}

// Loop thread only. A server that takes markup in the body would read a
// message's "<" or "&" as markup and show something else, or nothing.
bool server_reads_markup() {
    std::string bus_error;
    GDBusConnection* bus = glib::session_bus(bus_error);
    // No bus, like no reply below, counts as a server without markup, and the body is then sent as
    // it is.
    if (!bus) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
        "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return false;
    GVariantIter* caps = nullptr;
    g_variant_get(reply, "(as)", &caps);
    bool markup = false;
    const gchar* cap = nullptr;
    // "&s" lends a pointer into the reply, so the reply is released only after the loop.
    while (g_variant_iter_next(caps, "&s", &cap))
        if (std::string_view(cap) == "body-markup") markup = true;
    g_variant_iter_free(caps);
    g_variant_unref(reply);
    return markup;
}

// For example, "a < b & c" becomes "a &lt; b &amp; c".
std::string escape_markup(const std::string& text) {
    gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
    std::string out(escaped);
    g_free(escaped);
    return out;
}

// Loop thread only.
std::optional<std::string> check_on_loop() {
    std::string bus_error;
    GDBusConnection* bus = glib::session_bus(bus_error);
    if (!bus) return bus_error;
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
        "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, &err);
    g_object_unref(bus);
    // Any reply of the expected type proves that a server is there; its contents are not read.
    if (!reply) return "no notification server on the session bus: " + take_error(err);
    g_variant_unref(reply);
    return std::nullopt;
}

class DesktopNotifier final : public Notifier {
public:
    std::optional<std::string> check() override {
        // The outer optional is empty on a time-out, the inner one when the check succeeded. The
        // wait is longer than the 10 s limit of the D-Bus call, which leaves room for that call's
        // own error to come back.
        auto r = glib::call<std::optional<std::string>>(check_on_loop, 15s);
        if (!r) return std::string("the notification server did not answer in time");
        return *r;
    }

    void post(Notification n, std::function<void()> on_click, std::function<void(std::string)> on_failed) override {
        glib::post([n = std::move(n), on_click = std::move(on_click), on_failed = std::move(on_failed)]() mutable {
            if (auto error = lazy::open(lazy::Library::notify)) {
                if (on_failed) on_failed(*error);
                return;
            }
            if (!notify_is_initted() && !notify_init(n.app_name.c_str())) {
                if (on_failed) on_failed("libnotify could not start");
                return;
            }
            // notify_init runs only once, so a later notification with another app name needs it
            // set here.
            notify_set_app_name(n.app_name.c_str());
            std::string body = server_reads_markup() ? escape_markup(n.body) : n.body;
            NotifyNotification* note = notify_notification_new(n.title.c_str(), body.c_str(), nullptr);
            // Owned by the action from the next line on.
            auto* posted = new Posted{std::move(on_click)};
            notify_notification_add_action(note, "default", "Open", on_default_action, posted, free_posted);
            // Connected before the notification is shown, so that no close can come too early to
            // be noticed.
            g_signal_connect(note, "closed", G_CALLBACK(on_closed), nullptr);
            GError* err = nullptr;
            if (!notify_notification_show(note, &err)) {
                std::string why = take_error(err);
                // A notification that was not shown gets no closed signal, so its reference is
                // dropped here, and its Posted with it.
                g_object_unref(note);
                if (on_failed) on_failed(why);
            }
        });
    }
};

}  // namespace

std::shared_ptr<Notifier> desktop_notifier() {
    static auto n = std::make_shared<DesktopNotifier>();
    return n;
}

}  // namespace tarnwick::platform
