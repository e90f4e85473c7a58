#include "tray/tray.hpp"

#include "support/bus_service.hpp"
#include "support/log_count.hpp"
#include "support/session_bus.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarnwick::tray {
namespace {

using namespace std::chrono_literals;

constexpr const char* k_watcher_xml = R"(<node>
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

// A tray host's watcher that only remembers who registered an item.
struct FakeWatcher {
    std::mutex mutex;
    std::string item_bus, item_path;
    test::BusService service;

    explicit FakeWatcher(const std::string& address)
        : service(
              address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", k_watcher_xml,
              [this](const std::string& sender, const std::string& method, GVariant* args) -> GVariant* {
                  if (method == "RegisterStatusNotifierItem") {
                      const gchar* s;
                      g_variant_get(args, "(&s)", &s);
                      std::lock_guard lock(mutex);
                      item_bus = s[0] == '/' ? sender : s;
                      item_path = s[0] == '/' ? s : "/StatusNotifierItem";
                  }
                  return nullptr;
              },
              [](const std::string& name) -> GVariant* {
                  if (name == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
                  if (name == "ProtocolVersion") return g_variant_new_int32(0);
                  if (name == "RegisteredStatusNotifierItems") return g_variant_new_strv(nullptr, 0);
                  return nullptr;
              }) {}

    std::optional<std::pair<std::string, std::string>> item() {
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard lock(mutex);
                if (!item_bus.empty()) return std::pair{item_bus, item_path};
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    GVariant* call(const std::string& bus, const std::string& path, const char* iface, const char* method,
                   GVariant* args, std::string& error) {
        GError* err = nullptr;
        GVariant* r = g_dbus_connection_call_sync(service.connection(), bus.c_str(), path.c_str(), iface, method, args,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
        if (!r) {
            error = err->message;
            g_error_free(err);
        }
        return r;
    }

    std::optional<std::string> item_property(const std::string& bus, const std::string& path, const char* name) {
        std::string error;
        GVariant* r = call(bus, path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), error);
        if (!r) return std::nullopt;
        GVariant* v;
        g_variant_get(r, "(v)", &v);
        std::optional<std::string> out;
        if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH))
            out = g_variant_get_string(v, nullptr);
        g_variant_unref(v);
        g_variant_unref(r);
        return out;
    }
};

// The id of the top-level menu entry with `label`, from a dbusmenu layout.
std::optional<int> find_entry(GVariant* layout, const std::string& label) {
    GVariant* root = g_variant_get_child_value(layout, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    std::optional<int> found;
    for (gsize i = 0; i < g_variant_n_children(children) && !found; ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        gint32 id;
        GVariant* props;
        GVariant* sub;
        g_variant_get(child, "(i@a{sv}@av)", &id, &props, &sub);
        const gchar* text = nullptr;
        if (g_variant_lookup(props, "label", "&s", &text) && label == text) found = id;
        g_variant_unref(props);
        g_variant_unref(sub);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    return found;
}

bool have_display() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

TEST(DesktopTray, NoTrayHostGivesNoTray) {
    if (!have_display()) GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    const auto& bus = test::private_session_bus();
    if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
    test::LogCapture log("tray");
    EXPECT_FALSE(Tray::create());
    EXPECT_EQ(test::count_containing(log, "no tray: no tray host"), 1);
}

TEST(DesktopTray, RegistersWithTheHostAndItsMenuSendsRequests) {
    if (!have_display()) GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    const auto& bus = test::private_session_bus();
    if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
    FakeWatcher watcher(bus.address);
    ASSERT_TRUE(watcher.service.ok()) << watcher.service.error();

    auto tray = Tray::create();
    ASSERT_TRUE(tray);
    auto item = watcher.item();
    ASSERT_TRUE(item) << "the icon registered with the tray host";
    auto [item_bus, item_path] = *item;
    EXPECT_EQ(watcher.item_property(item_bus, item_path, "Title"), "Tarnwick");
    auto theme_path = watcher.item_property(item_bus, item_path, "IconThemePath");
    auto icon_name = watcher.item_property(item_bus, item_path, "IconName");
    ASSERT_TRUE(theme_path && icon_name);
    GdkPixbuf* pix = gdk_pixbuf_new_from_file((*theme_path + "/" + *icon_name + ".png").c_str(), nullptr);
    ASSERT_TRUE(pix) << "the host finds the picture";
    EXPECT_EQ(gdk_pixbuf_get_width(pix), 64);
    g_object_unref(pix);

    auto menu_path = watcher.item_property(item_bus, item_path, "Menu");
    ASSERT_TRUE(menu_path);
    std::string error;
    GVariant* layout = watcher.call(item_bus, *menu_path, "com.canonical.dbusmenu", "GetLayout",
                                    g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), error);
    ASSERT_TRUE(layout) << error;
    auto open = find_entry(layout, "Open Tarnwick");
    auto quit = find_entry(layout, "Quit");
    g_variant_unref(layout);
    ASSERT_TRUE(open && quit);

    for (auto [id, expected] : {std::pair{*quit, TrayRequest::Quit}, std::pair{*open, TrayRequest::Show}}) {
        GVariant* r = watcher.call(item_bus, *menu_path, "com.canonical.dbusmenu", "Event",
                                   g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), error);
        ASSERT_TRUE(r) << error;
        g_variant_unref(r);
        EXPECT_EQ(tray->requests.recv_for(5s), expected);
    }
    EXPECT_FALSE(tray->requests.recv_for(200ms));
}

}  // namespace
}  // namespace tarnwick::tray
