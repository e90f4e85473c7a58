/*
 * Runs one D-Bus object on a thread of its own. The constructor starts the thread and waits until
 * run() has connected, registered the object and asked for the name; run() then stays in its main
 * loop, from which calls and property reads reach the test's handlers through k_vtable. The thread
 * writes the connection, loop, interface name and error before it fulfils the promise, which is
 * why the test's thread can read them without a lock. The destructor posts a quit into the loop,
 * and run() gives the name back and closes before the join returns.
 */
#include "support/bus_service.hpp"

#include <gio/gio.h>

#include <future>

namespace tarnwick::test {
namespace {

// Runs on the service's thread, so a handler that shares data with the test has to guard it. A
// null reply, or no handler, answers with an empty tuple; a floating reply is taken over by GLib.
void on_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
             GVariant* params, GDBusMethodInvocation* inv, gpointer self) {
    auto* s = static_cast<BusService*>(self);
    GVariant* reply = s->method ? s->method(sender ? sender : "", method, params) : nullptr;
    g_dbus_method_invocation_return_value(inv, reply);
}

// GDBus expects either a value or a set error, so a null value from the handler becomes an
// "unknown property" error for the caller.
GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError** error,
                 gpointer self) {
    auto* s = static_cast<BusService*>(self);
    GVariant* v = s->property ? s->property(name) : nullptr;
    if (!v) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return v;
}

const GDBusInterfaceVTable k_vtable = {on_call, on_get, nullptr, {}};

}  // namespace

BusService::BusService(const std::string& bus_address, const std::string& name, const std::string& path,
                       const std::string& xml, Method m, Property p)
    : method(std::move(m)), property(std::move(p)), name_(name), path_(path), xml_(xml) {
    // Lives on the constructor's stack. The wait below keeps it there until run() sets it, and
    // run() must not use run_ready_ after that.
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, bus_address, &ready] {
        run_ready_ = &ready;
        run(bus_address);
    });
    started.wait();
}

BusService::~BusService() {
    // Through the loop itself, so a quit can never come before it runs.
    if (loop_) {
        GSource* idle = g_idle_source_new();
        // With no loop the start failed and the thread ends by itself, so only the join is left to
        // do.
        g_source_set_callback(
            idle, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; }, loop_,
            nullptr);
        g_source_attach(idle, context_);
        // The context holds its own reference once the source is attached.
        g_source_unref(idle);
    }
    thread_.join();
}

// Check ok() first: connection_ is null when connecting failed. `args` must be a tuple or null,
// and a floating one is consumed.
void BusService::emit(const std::string& signal, GVariant* args) {
    g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), iface_.c_str(), signal.c_str(), args, nullptr);
}

void BusService::run(std::string address) {
    GMainContext* ctx = g_main_context_new();
    context_ = ctx;
    // Must come before the object is registered: GDBus delivers calls to the context that is the
    // thread's default at registration, and this is the one the loop runs.
    g_main_context_push_thread_default(ctx);
    GError* err = nullptr;
    std::string failure;
    GDBusNodeInfo* node = nullptr;
    guint reg = 0;
    // A connection of its own rather than GLib's shared one, so client and service can live in one
    // process and this one can be closed alone.
    GDBusConnection* conn = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    if (!conn) {
        failure = std::string("connect: ") + err->message;
    } else if (!(node = g_dbus_node_info_new_for_xml(xml_.c_str(), &err))) {
        failure = std::string("xml: ") + err->message;
    } else {
        // Only the first interface of the XML is served, and emit() sends its signals under that
        // name.
        iface_ = node->interfaces[0]->name;
        reg = g_dbus_connection_register_object(conn, path_.c_str(), node->interfaces[0], &k_vtable, this, nullptr,
                                                &err);
        if (!reg) failure = std::string("register: ") + err->message;
    }
    if (failure.empty()) {
        // The name is asked for after the object is registered, so a client that sees the name
        // finds the object behind it.
        GVariant* r = g_dbus_connection_call_sync(conn, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name_.c_str(), 4u), G_VARIANT_TYPE("(u)"),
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
    connection_ = conn;
    loop_ = loop;
    error_ = failure;
    // Everything the other thread reads is stored above this line; a field set later would be a
    // data race.
    run_ready_->set_value();
    if (loop) {
        g_main_loop_run(loop);
        g_main_loop_unref(loop);
    }
    if (conn) {
        if (reg) g_dbus_connection_unregister_object(conn, reg);
        // Released before the close returns, so a new service may take the name at once.
        if (loop) {
            GVariant* r = g_dbus_connection_call_sync(conn, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ReleaseName",
                                                      g_variant_new("(s)", name_.c_str()), G_VARIANT_TYPE("(u)"),
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (r) g_variant_unref(r);
        }
        g_dbus_connection_close_sync(conn, nullptr, nullptr);
        g_object_unref(conn);
    }
    if (node) g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
}

}  // namespace tarnwick::test
