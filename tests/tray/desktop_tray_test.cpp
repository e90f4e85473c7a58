// The tray icon on a private session bus against a fake tray host: what the
// host reads of it, what its clicks and menu send, a host that restarts and
// one that answers late.
// GCC 12 warns falsely about the tray moved out of the channel's queue.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "tray/tray.hpp"

#include "platform/linux/glib_loop.hpp"
#include "support/fake_tray_watcher.hpp"
#include "support/log_count.hpp"
#include "support/session_bus.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tarnwick::tray {
namespace {

using namespace std::chrono_literals;
using test::FakeTrayWatcher;

constexpr const char* k_menu_iface = "com.canonical.dbusmenu";
constexpr const char* k_item_iface = "org.kde.StatusNotifierItem";

// Gives nullopt both for a property the host could not read and for one that is neither a string
// nor an object path, so a wrong type fails a comparison instead of reading as text. Object paths
// count because the "Menu" property is one.
std::optional<std::string> text_property(FakeTrayWatcher& host, const FakeTrayWatcher::Item& item, const char* name) {
    GVariant* v = host.property(item, name);
    if (!v) return std::nullopt;
    std::optional<std::string> out;
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH))
        out = g_variant_get_string(v, nullptr);
    // The string belongs to the variant, so the release has to come after the copy into out.
    g_variant_unref(v);
    return out;
}

// Calls a method that answers nothing; false (with the reason logged) on an error.
bool call(FakeTrayWatcher& host, const FakeTrayWatcher::Item& item, const std::string& path, const char* iface,
          const char* method, GVariant* args) {
    std::string error;
    GVariant* r = host.call(item, path, iface, method, args, error);
    if (!r) {
        // ADD_FAILURE records the error but does not stop the test, which is why callers wrap the
        // result in ASSERT_TRUE.
        ADD_FAILURE() << method << ": " << error;
        return false;
    }
    g_variant_unref(r);
    return true;
}

// Builds the arguments of the menu's "Event" method: entry id, kind of event, a variant with event
// data and a timestamp. The data and the time are dummies here; the tests vary the id and the
// kind.
GVariant* click(int id, const char* kind = "clicked") {
    return g_variant_new("(isvu)", id, kind, g_variant_new_int32(0), 0u);
}

class DesktopTray : public ::testing::Test {
protected:
    // The host has to be on the bus before Tray::create, which gives no tray when it finds none. A
    // skip or a failed assertion in here also keeps the test body from running, so the bodies may
    // use host, tray and item unchecked.
    void SetUp() override {
        if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
        host = std::make_unique<FakeTrayWatcher>(bus.address);
        ASSERT_TRUE(host->ok()) << host->error();
        tray = Tray::create();
        ASSERT_TRUE(tray);
        // Registration arrives over the bus, so it is waited for instead of read at once.
        auto items = host->wait_for(1, 10s);
        ASSERT_EQ(items.size(), 1u) << "the icon registered with the tray host";
        item = items[0];
    }

    // Members are destroyed in reverse order, so the tray goes while its host is still there.
    const test::SessionBus& bus = test::private_session_bus();
    std::unique_ptr<FakeTrayWatcher> host;
    // Optional, so that a test can reset it to take the icon down before the fixture ends.
    std::optional<Tray> tray;
    FakeTrayWatcher::Item item;
};

TEST(DesktopTrayWithoutHost, NoTrayHostGivesNoTray) {
    const auto& bus = test::private_session_bus();
    if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
    // Has to exist before Tray::create, or the line it counts would be missed.
    test::LogCapture log("tray");
    EXPECT_FALSE(Tray::create());
    EXPECT_EQ(test::count_containing(log, "no tray: no tray host"), 1);
}

// A host that takes the icon but does not answer: the start returns at once,
// no tray meanwhile, and the answer, when it comes, brings a working tray.
TEST(DesktopTrayLateHost, TheTrayComesWithTheHostsLateAnswer) {
    const auto& bus = test::private_session_bus();
    if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
    FakeTrayWatcher host(bus.address);
    ASSERT_TRUE(host.ok()) << host.error();
    // Set before the start, so that the host cannot answer the registration before the test has
    // looked at the waiting state.
    host.hold_answers();
    Coming coming = Tray::start();
    // The registration reaches the host although it is left unanswered, which proves that the
    // start got that far without blocking.
    auto items = host.wait_for(1, 10s);
    ASSERT_EQ(items.size(), 1u) << "the icon asked the host to show it";
    EXPECT_FALSE(coming.try_recv()) << "a tray (or its failure) before the host answered";

    host.answer_now();
    // The outer optional is empty while nothing has arrived; the inner one is empty when the
    // answer was that there is no tray. The two assertions after the loop tell these apart.
    std::optional<std::optional<Tray>> tray;
    // At most 1000 tries 10 ms apart, so about ten seconds before giving up.
    for (int i = 0; i < 1000 && !tray; ++i) {
        tray = coming.try_recv();
        if (!tray) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(tray) << "the host's answer brought nothing";
    ASSERT_TRUE(*tray) << "the late answer gave no tray";
    // A tray object alone proves little, so a click is sent through the bus and has to come out as
    // a request.
    ASSERT_TRUE(call(host, items[0], items[0].path, k_item_iface, "Activate", g_variant_new("(ii)", 0, 0)));
    EXPECT_EQ((*tray)->requests.recv_for(5s), TrayRequest::Show);
}

TEST_F(DesktopTray, TheHostReadsItsPictureTitleAndMenu) {
    EXPECT_EQ(text_property(*host, item, "Id"), "tarnwick");
    EXPECT_EQ(text_property(*host, item, "Title"), "Tarnwick");
    EXPECT_EQ(text_property(*host, item, "Status"), "Active");
    GVariant* is_menu = host->property(item, "ItemIsMenu");
    ASSERT_TRUE(is_menu);
    EXPECT_FALSE(g_variant_get_boolean(is_menu)) << "a left click is not the menu's";
    g_variant_unref(is_menu);

    GVariant* tip = host->property(item, "ToolTip");
    ASSERT_TRUE(tip);
    const gchar* tip_title = nullptr;
    // The third member of the tooltip is its title. "&s" borrows the string from the variant, so
    // tip may be released only after the comparison.
    g_variant_get_child(tip, 2, "&s", &tip_title);
    EXPECT_STREQ(tip_title, "Tarnwick");
    g_variant_unref(tip);

    // One 64 x 64 picture, each pixel's RGBA sent as A, R, G, B.
    GVariant* pixmaps = host->property(item, "IconPixmap");
    ASSERT_TRUE(pixmaps);
    ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
    gint32 w = 0, h = 0;
    GVariant* bytes = nullptr;
    // "@ay" hands out the byte array as a new reference of its own, released separately from
    // pixmaps below.
    g_variant_get_child(pixmaps, 0, "(ii@ay)", &w, &h, &bytes);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    gsize n = 0;
    // Points into the data of bytes and is valid only until that variant is released; n is the
    // length in bytes.
    const auto* argb = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &n, 1));
    auto rgba = tray_picture();
    // Sizes have to match before the loop, which indexes both buffers with the same i.
    ASSERT_EQ(n, rgba.pixels.size());
    std::size_t wrong = 0;
    // Steps by one pixel of four bytes: sent byte 0 is alpha, source byte 3, and sent bytes 1 to 3
    // are red, green and blue, source bytes 0 to 2. Mismatches are counted, so a wrong order gives
    // one failure instead of thousands.
    for (std::size_t i = 0; i < n; i += 4)
        wrong += argb[i] != rgba.pixels[i + 3] || argb[i + 1] != rgba.pixels[i] || argb[i + 2] != rgba.pixels[i + 1] ||
                 argb[i + 3] != rgba.pixels[i + 2];
    EXPECT_EQ(wrong, 0u) << "pixels not in ARGB order";
    g_variant_unref(bytes);
    g_variant_unref(pixmaps);

    auto menu_path = text_property(*host, item, "Menu");
    ASSERT_TRUE(menu_path);
    std::string error;
    auto entries = host->menu(item, *menu_path, error);
    ASSERT_TRUE(entries) << error;
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].label, "Open Tarnwick");
    EXPECT_TRUE((*entries)[0].enabled);
    EXPECT_EQ((*entries)[1].type, "separator");
    EXPECT_EQ((*entries)[2].label, "Quit");
    EXPECT_TRUE((*entries)[2].enabled);
}

TEST_F(DesktopTray, ALeftClickShowsTheWindowAndTheMenuSendsWhatWasChosen) {
    for (const char* method : {"Activate", "SecondaryActivate"}) {
        SCOPED_TRACE(method);
        ASSERT_TRUE(call(*host, item, item.path, k_item_iface, method, g_variant_new("(ii)", 10, 20)));
        EXPECT_EQ(tray->requests.recv_for(5s), TrayRequest::Show);
    }
    // These two calls have to succeed but send nothing. Their silence is checked further down,
    // together with that of the hover and the separator.
    ASSERT_TRUE(call(*host, item, item.path, k_item_iface, "ContextMenu", g_variant_new("(ii)", 10, 20)));
    ASSERT_TRUE(call(*host, item, item.path, k_item_iface, "Scroll", g_variant_new("(is)", 1, "vertical")));

    // The host opens the menu as a right click would: layout, about-to-show, a click.
    auto menu_path = text_property(*host, item, "Menu");
    ASSERT_TRUE(menu_path);
    std::string error;
    auto entries = host->menu(item, *menu_path, error);
    ASSERT_TRUE(entries && entries->size() == 3u) << error;
    // The ids come from the layout the host read, so the test doesn't depend on how the tray
    // numbers its entries.
    const int open = (*entries)[0].id, separator = (*entries)[1].id, quit = (*entries)[2].id;
    // Id 0 is the root of the menu, so this announces the whole menu.
    GVariant* shown = host->call(item, *menu_path, k_menu_iface, "AboutToShow", g_variant_new("(i)", 0), error);
    ASSERT_TRUE(shown) << error;
    g_variant_unref(shown);
    ASSERT_TRUE(call(*host, item, *menu_path, k_menu_iface, "Event", click(open, "hovered")));
    ASSERT_TRUE(call(*host, item, *menu_path, k_menu_iface, "Event", click(separator)));
    // One wait covers all the calls since the last Show, as any request they caused would still be
    // in the queue.
    EXPECT_FALSE(tray->requests.recv_for(200ms)) << "a right click, scrolling, hovering or a separator asks nothing";

    ASSERT_TRUE(call(*host, item, *menu_path, k_menu_iface, "Event", click(quit)));
    EXPECT_EQ(tray->requests.recv_for(5s), TrayRequest::Quit);
    // A batch with one known and one unknown entry: the known click still has to take effect, and
    // the reply lists the ids that were not found.
    GVariant* group = g_variant_new_parsed("([(%i, 'clicked', <0>, uint32 0), (99, 'clicked', <0>, uint32 0)],)", open);
    GVariant* errors = host->call(item, *menu_path, k_menu_iface, "EventGroup", group, error);
    ASSERT_TRUE(errors) << error;
    gchar* printed = g_variant_print(errors, FALSE);
    EXPECT_STREQ(printed, "([99],)") << "the unknown entry is named";
    g_free(printed);
    g_variant_unref(errors);
    EXPECT_EQ(tray->requests.recv_for(5s), TrayRequest::Show);
    // Sent alone, the same unknown id makes the call itself fail, unlike in the group, where it is
    // reported in the reply.
    EXPECT_FALSE(host->call(item, *menu_path, k_menu_iface, "Event", click(99), error)) << "no such entry";

    // Removing the icon takes it off the bus.
    tray.reset();
    // Runs an empty job on the GLib loop and waits for it, so the check below comes after the loop
    // has dealt with the removal.
    ASSERT_TRUE(platform::glib::call<int>([] { return 0; }, 5s)) << "the loop took the icon down";
    // Asks for the whole menu, all levels from the root with no property filter, and has to fail
    // because nothing answers there any more.
    EXPECT_FALSE(host->call(item, *menu_path, k_menu_iface, "GetLayout",
                            g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), error));
}

TEST_F(DesktopTray, ARestartedHostIsToldOfTheIconAgain) {
    // Reset first: a plain assignment would build the new host while the old one still held its
    // place on the bus.
    host.reset();
    host = std::make_unique<FakeTrayWatcher>(bus.address);
    ASSERT_TRUE(host->ok()) << host->error();
    auto items = host->wait_for(1, 10s);
    ASSERT_EQ(items.size(), 1u) << "registered with the new host";
    // The same bus name shows that the running tray registered again, not a second one.
    EXPECT_EQ(items[0].bus, item.bus);
    ASSERT_TRUE(call(*host, items[0], items[0].path, k_item_iface, "Activate", g_variant_new("(ii)", 0, 0)));
    EXPECT_EQ(tray->requests.recv_for(5s), TrayRequest::Show);
}

}  // namespace
}  // namespace tarnwick::tray
