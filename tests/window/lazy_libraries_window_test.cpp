// The big libraries are opened the first time something needs them: the
// sign-in screen, once drawn, maps none of libvips, PortAudio, libnotify,
// GTK and GStreamer; each comes with its first use (the sound system and
// the REST client's libcurl once signed in, a notification, a clipboard
// read), read from the real client's /proc/PID/maps; the icons need no
// picture library, in a new profile either. A call's media stack
// loads in the call's own process, never in the window's. A later start
// draws its icons from the pixels the first one kept, without libvips.
#include <gtest/gtest.h>

#include <chrono>
#include <signal.h>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/fake_notification_server.hpp"
#include "support/palette_shots.hpp"
#include "support/processes.hpp"
#include "support/rig.hpp"
#include "support/screenshot.hpp"
#include "support/session_bus.hpp"
#include "support/sound_server.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "contacts": [{"from": "ada", "to": "brook", "status": "accepted"}],
  "rooms": [{"id": 1, "name": "General", "owner": "ada"}],
  "messages": [{"room": 1, "from": "ada", "id": "m-1", "ts": "2026-12-20T09:00:00Z", "text": "Morning."}]
})";

// One file of each library: what the process maps once it has been opened.
constexpr const char* k_portaudio = "/libportaudio.so.2";
constexpr const char* k_notify = "/libnotify.so.4";
constexpr const char* k_gtk = "/libgtk-3.so.0";
constexpr const char* k_gdk = "/libgdk-3.so.0";
constexpr const char* k_gstreamer = "/libgstreamer-1.0.so.0";
constexpr const char* k_webrtc = "/libgstwebrtc-1.0.so.0";

std::string maps_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool mapped(pid_t pid, const char* file) { return maps_of(pid).find(file) != std::string::npos; }

// The maps change with no event to wait for: read until it is there.
bool comes_mapped(pid_t pid, const char* file, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!mapped(pid, file)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The rig links libvips itself (its screenshots), and libvips's own
// dependencies bring libcurl: whether the program has opened either is
// asked ("opened libvips", "opened libcurl"), not read from the maps.

TEST(LazyLibraries, TheSignInScreenOpensNoneOfThemAndEachComesWithItsFirstUse) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    // The sound server first: it would take the private bus from the
    // environment the bus sets.
    std::string no_sound;
    auto sound = test::SoundServer::start({"ada-mic", "ada-speaker", "brook-mic", "brook-speaker"}, no_sound);
    const auto& bus = test::private_session_bus();
    ASSERT_FALSE(bus.address.empty()) << bus.error;
    test::FakeNotificationServer notifications(bus.address);
    ASSERT_TRUE(notifications.ok()) << notifications.error();
    auto env = [&](const std::string& name) {
        std::map<std::string, std::string> e{{"DBUS_SESSION_BUS_ADDRESS", bus.address}};
        if (sound) e.merge(sound->client_env(name + "-speaker", name + "-mic.monitor"));
        return e;
    };

    auto ada = world.client("ada", "1180x780", env("ada"));
    ASSERT_TRUE(ada && ada->wait_screen("sign-in"));
    const pid_t pid = ada->process().pid();
    for (const char* file : {k_portaudio, k_notify, k_gtk, k_gdk, k_gstreamer, k_webrtc})
        EXPECT_FALSE(mapped(pid, file)) << file << " is mapped at the sign-in screen";
    EXPECT_EQ(ada->command("opened libcurl"), "no") << "the sign-in screen opened the REST client's library";
    EXPECT_EQ(ada->command("opened libvips"), "no") << "the sign-in screen opened the picture library";
    // The screen is whole without them: the brand tile's white speech bubble.
    ASSERT_TRUE(ada->shot("lazy-sign-in"));
    auto tile = ada->widget("brand-tile");
    ASSERT_TRUE(tile);
    auto centre = test::pixel_at(test::screenshot_dir() + "/lazy-sign-in.png", (tile->x0 + tile->x1) / 2,
                                 (tile->y0 + tile->y1) / 2);
    ASSERT_TRUE(centre);
    for (int c : *centre) EXPECT_GE(c, 230) << "the brand icon is not drawn";

    ASSERT_TRUE(ada->sign_in("ada", "secret-ada"));
    ASSERT_TRUE(ada->wait_screen("home"));
    EXPECT_TRUE(comes_mapped(pid, k_portaudio)) << "the sound system is warmed once signed in";
    EXPECT_EQ(ada->command("opened libcurl"), "yes") << "signed in without the REST client's library";
    for (const char* file : {k_notify, k_gtk, k_gstreamer})
        EXPECT_FALSE(mapped(pid, file)) << file << " is mapped at the dashboard";

    world.service->push_user(
        "db-1", R"({"type":"ContactRequest","from":{"id":2,"username":"brook","name":"Brook Mendel"}})");
    ASSERT_EQ(notifications.wait_for(1, 20s).size(), 1u) << "no notification was posted";
    EXPECT_TRUE(mapped(pid, k_notify));
    EXPECT_FALSE(mapped(pid, k_gtk)) << "libnotify brought GTK";


    ASSERT_TRUE(ada->open_room(1));
    ASSERT_TRUE(ada->wait("Morning.", 10s));
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->wait_focus("composer-field"));
    ASSERT_TRUE(ada->press("V ctrl"));  // an empty clipboard: nothing to attach, but GTK reads it
    EXPECT_TRUE(comes_mapped(pid, k_gtk)) << "the clipboard read did not open GTK";
    EXPECT_FALSE(mapped(pid, k_gstreamer));

    if (!sound) GTEST_SKIP() << "no call without a sound server: " << no_sound;
    auto brook = world.client("brook", "1180x780", env("brook"));
    ASSERT_TRUE(brook && brook->wait_screen("sign-in"));
    ASSERT_TRUE(brook->sign_in("brook", "secret-brook"));
    ASSERT_TRUE(brook->wait_screen("home"));
    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(ada->wait("Calling…"));
    // Ringing needs only the sound system; the media start with the answer.
    ASSERT_TRUE(brook->wait("Incoming voice call"));
    EXPECT_FALSE(mapped(pid, k_gstreamer)) << "GStreamer before the call was answered";
    ASSERT_TRUE(brook->click_id("incoming-call-accept"));
    ASSERT_TRUE(ada->wait("End"));
    // The process starts with the answer, with no event to wait for.
    std::vector<pid_t> media;
    for (auto end = std::chrono::steady_clock::now() + 20s;
         media.empty() && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms))
        media = test::children_named(pid, "tarnwick-media");
    ASSERT_EQ(media.size(), 1u) << "the call runs in one media process of its own";
    EXPECT_TRUE(comes_mapped(media[0], k_gstreamer));
    EXPECT_TRUE(comes_mapped(media[0], k_webrtc));
    EXPECT_FALSE(mapped(pid, k_gstreamer)) << "GStreamer in the window's process";
    ASSERT_TRUE(ada->click("End"));
    EXPECT_TRUE(ada->wait_screen("conversation")) << "back where the call was made";
    // Gone with the call, and everything it loaded with it.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (::kill(media[0], 0) == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    EXPECT_NE(::kill(media[0], 0), 0) << "the media process outlived its call";
    EXPECT_FALSE(mapped(pid, k_gstreamer));
}

// The fallback faces behind the interface's own are mapped only when a
// character of theirs is first laid out: none at the sign-in screen; a
// Japanese word typed maps the Japanese face and no other script's.
TEST(LazyLibraries, AFallbackFaceIsMappedOnlyWhenACharacterOfItsIsFirstShown) {
    const char* const faces[] = {"/NotoSansHebrew-Regular.ttf", "/NotoSansArabic-Regular.ttf",
                                 "/NotoSansCJK-Regular.ttc", "/DroidSansFallbackFull.ttf",
                                 "/NotoSansDevanagari-Regular.ttf", "/NotoColorEmoji.ttf"};
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto ada = world.client("ada", "1180x780");
    ASSERT_TRUE(ada && ada->wait_screen("sign-in"));
    const pid_t pid = ada->process().pid();
    for (const char* file : faces) EXPECT_FALSE(mapped(pid, file)) << file << " is mapped at the sign-in screen";
    ASSERT_TRUE(ada->click_id("sign-in-email"));
    ASSERT_TRUE(ada->type("\u65e5\u672c"));
    ASSERT_TRUE(ada->wait_value("sign-in-email", "\u65e5\u672c"));
    EXPECT_TRUE(comes_mapped(pid, "/NotoSansCJK-Regular.ttc")) << "the Japanese face did not come with Japanese";
    for (const char* file : {"/NotoSansHebrew-Regular.ttf", "/NotoSansArabic-Regular.ttf", "/NotoColorEmoji.ttf"})
        EXPECT_FALSE(mapped(pid, file)) << file << " came with a Japanese word";
}

TEST(LazyLibraries, ALaterStartDrawsTheDashboardsIconsFromThePixelsTheFirstKeptWithoutThePictureLibrary) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto ada = world.client("ada", "1180x780");
    ASSERT_TRUE(ada && ada->wait_screen("sign-in"));
    ASSERT_TRUE(ada->sign_in("ada", "secret-ada"));
    ASSERT_TRUE(ada->wait_screen("home"));
    ASSERT_TRUE(ada->wait("General"));
    // Asked before the screenshot, which the rig writes with libvips: the
    // icons are drawn by the program's own rasteriser, in a new profile too.
    EXPECT_EQ(ada->command("opened libvips"), "no") << "the first start opened the picture library for its icons";
    ASSERT_TRUE(ada->shot("kept-icons-first"));
    ASSERT_EQ(ada->quit(), 0);

    ada = world.client("ada", "1180x780");
    ASSERT_TRUE(ada && ada->wait_screen("home", 20s)) << "the session was not resumed";
    ASSERT_TRUE(ada->wait("General"));
    // Asked before the screenshot, which the rig writes with libvips.
    EXPECT_EQ(ada->command("opened libvips"), "no") << "the later start opened the picture library";
    ASSERT_TRUE(ada->shot("kept-icons-later"));
    const std::string dir = test::screenshot_dir() + "/";
    auto differ = test::pixels_differing(dir + "kept-icons-first.png", dir + "kept-icons-later.png");
    ASSERT_TRUE(differ);
    EXPECT_EQ(*differ, 0) << "the dashboard drawn from kept pixels is not the one rasterised";
    // Kept pixels are tinted as rasterised ones are, in every palette.
    EXPECT_TRUE(test::sized_shots(*ada, "kept-icons"));
}

}  // namespace
}  // namespace tarnwick
