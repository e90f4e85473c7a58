#include "support/fake_notification_server.hpp"

#include <gio/gio.h>

namespace tarnwick::testing {
namespace {

constexpr const char* k_path = "/org/freedesktop/Notifications";
constexpr const char* k_iface = "org.freedesktop.Notifications";

constexpr const char* k_xml = R"(<node>
  <interface name='org.freedesktop.Notifications'>
    <method name='GetCapabilities'><arg type='as' direction='out'/></method>
    <method name='Notify'>
      <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>
      <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>
      <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>
    </method>
    <method name='CloseNotification'><arg type='u' direction='in'/></method>
    <method name='GetServerInformation'>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
    </method>
    <signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>
    <signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>
  </interface>
</node>)";

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
             GDBusMethodInvocation* inv, gpointer self) {
    auto* server = static_cast<FakeNotificationServer*>(self);
    std::string m = method;
    if (m == "GetCapabilities") {
        const gchar* caps[] = {"actions", "body", nullptr};
        g_dbus_method_invocation_return_value(inv, g_variant_new("(^as)", caps));
    } else if (m == "GetServerInformation") {
        g_dbus_method_invocation_return_value(inv, g_variant_new("(ssss)", "fake", "tarnwick-tests", "1", "1.2"));
    } else if (m == "Notify") {
        const gchar *app, *icon, *summary, *body;
        guint32 replaces;
        GVariantIter* actions;
        GVariant* hints;
        gint32 timeout;
        g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                      &timeout);
        FakeNotificationServer::Seen s{0, app, summary, body, {}};
        const gchar* a;
        while (g_variant_iter_next(actions, "&s", &a)) s.actions.emplace_back(a);
        g_variant_iter_free(actions);
        g_variant_unref(hints);
        g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", server->record(std::move(s))));
    } else {
        g_dbus_method_invocation_return_value(inv, nullptr);
    }
}

const GDBusInterfaceVTable k_vtable = {on_call, nullptr, nullptr, {}};

}  // namespace

FakeNotificationServer::FakeNotificationServer(const std::string& bus_address) {
    thread_ = std::thread([this, bus_address] { run(bus_address); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_; });
}

FakeNotificationServer::~FakeNotificationServer() {
    if (loop_) g_main_loop_quit(loop_);
    thread_.join();
}

void FakeNotificationServer::run(std::string address) {
    GMainContext* ctx = g_main_context_new();
    g_main_context_push_thread_default(ctx);
    GError* err = nullptr;
    std::string failure;
    GDBusConnection* conn = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    GDBusNodeInfo* node = nullptr;
    guint reg = 0;
    if (!conn) {
        failure = std::string("connect: ") + err->message;
    } else {
        node = g_dbus_node_info_new_for_xml(k_xml, nullptr);
        reg = g_dbus_connection_register_object(conn, k_path, node->interfaces[0], &k_vtable, this, nullptr, &err);
        if (!reg) failure = std::string("register: ") + err->message;
    }
    if (failure.empty()) {
        GVariant* r = g_dbus_connection_call_sync(conn, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", k_iface, 4u), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
        guint32 answer = 0;
        if (r) {
            g_variant_get(r, "(u)", &answer);
            g_variant_unref(r);
        }
        if (answer != 1) failure = r ? "the name is taken" : std::string("RequestName: ") + err->message;
    }
    if (err) g_error_free(err);
    GMainLoop* loop = failure.empty() ? g_main_loop_new(ctx, FALSE) : nullptr;
    {
        std::lock_guard lock(mutex_);
        connection_ = conn;
        loop_ = loop;
        error_ = failure;
        ready_ = true;
    }
    changed_.notify_all();
    if (loop) {
        g_main_loop_run(loop);
        g_main_loop_unref(loop);
    }
    if (conn) {
        if (reg) g_dbus_connection_unregister_object(conn, reg);
        g_dbus_connection_close_sync(conn, nullptr, nullptr);
        g_object_unref(conn);
    }
    if (node) g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
}

std::uint32_t FakeNotificationServer::record(Seen s) {
    std::lock_guard lock(mutex_);
    s.id = next_id_++;
    seen_.push_back(std::move(s));
    changed_.notify_all();
    return seen_.back().id;
}

std::vector<FakeNotificationServer::Seen> FakeNotificationServer::wait_for(std::size_t count,
                                                                           std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return seen_.size() >= count; });
    return seen_;
}

void FakeNotificationServer::click(std::uint32_t id) {
    g_dbus_connection_emit_signal(connection_, nullptr, k_path, k_iface, "ActionInvoked",
                                  g_variant_new("(us)", id, "default"), nullptr);
    g_dbus_connection_emit_signal(connection_, nullptr, k_path, k_iface, "NotificationClosed",
                                  g_variant_new("(uu)", id, 2u), nullptr);
}

void FakeNotificationServer::dismiss(std::uint32_t id) {
    g_dbus_connection_emit_signal(connection_, nullptr, k_path, k_iface, "NotificationClosed",
                                  g_variant_new("(uu)", id, 2u), nullptr);
}

}  // namespace tarnwick::testing
