// The light/dark preference followed from a desktop portal on a private
// session bus: the first read, change signals, other keys, and "no
// preference". The watcher is one per process, so this is one story.
#include "platform/appearance.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/bus_service.hpp"
#include "support/session_bus.hpp"

namespace tarnwick::platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* k_settings_xml = R"(<node>
  <interface name='org.freedesktop.portal.Settings'>
    <method name='Read'>
      <arg type='s' name='namespace' direction='in'/><arg type='s' name='key' direction='in'/>
      <arg type='v' name='value' direction='out'/>
    </method>
    <signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>
  </interface>
</node>)";

bool becomes(ColorScheme wanted) {
    for (int i = 0; i < 500; ++i) {
        if (color_scheme() == wanted) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

void change(test::BusService& portal, const char* ns, const char* key, std::uint32_t value) {
    portal.emit("SettingChanged", g_variant_new("(ssv)", ns, key, g_variant_new_uint32(value)));
}

TEST(ColorScheme, PortalNumbers) {
    EXPECT_EQ(color_scheme_of(0), ColorScheme::unknown);
    EXPECT_EQ(color_scheme_of(1), ColorScheme::dark);
    EXPECT_EQ(color_scheme_of(2), ColorScheme::light);
    EXPECT_EQ(color_scheme_of(7), ColorScheme::unknown);
}

TEST(ColorScheme, ReadFromThePortalAndFollowedThroughItsSignal) {
    const auto& bus = test::private_session_bus();
    if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
    std::atomic<int> reads{0};
    test::BusService portal(
        bus.address, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", k_settings_xml,
        [&](const std::string&, const std::string& method, GVariant* args) -> GVariant* {
            if (method != "Read") return nullptr;
            const gchar* ns = nullptr;
            const gchar* key = nullptr;
            g_variant_get(args, "(&s&s)", &ns, &key);
            ++reads;
            // Read answers with the value wrapped in one variant more.
            return g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(2)));
        });
    ASSERT_TRUE(portal.ok()) << portal.error();

    std::atomic<int> changes{0};
    watch_color_scheme([&] { ++changes; });
    ASSERT_TRUE(becomes(ColorScheme::light));
    EXPECT_EQ(reads, 1);
    EXPECT_GE(changes, 1);

    change(portal, "org.freedesktop.appearance", "color-scheme", 1);
    EXPECT_TRUE(becomes(ColorScheme::dark));
    change(portal, "org.freedesktop.appearance", "accent-color", 2);  // another key
    change(portal, "org.gnome.desktop.interface", "color-scheme", 2);  // another namespace
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(color_scheme(), ColorScheme::dark);
    change(portal, "org.freedesktop.appearance", "color-scheme", 0);
    EXPECT_TRUE(becomes(ColorScheme::unknown));
    watch_color_scheme({});  // the test's counter goes away with it
}

}  // namespace
}  // namespace tarnwick::platform
