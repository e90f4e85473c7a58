// The composer between two real clients under Xvfb against the local
// service: a picture pasted from another program's clipboard waits as a
// file, goes with Send, shows on the other side and is saved from the
// viewer through the save dialog; "@br" then Enter completes the name and
// sends nothing; a reply's quote takes the list to the message and flashes
// it; an emoji picked from the composer's face is kept in the settings
// file. Screenshots (composer-<what>-<palette>) of the waiting picture, the
// mention box, the composer's picker, the viewer, the phone's attach menu
// and the flash.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/clipboard_owner.hpp"
#include "support/rig.hpp"
#include "support/screenshot.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// These are the UTF-8 bytes of U+1F600, the emoji SetUp gives the service under the key 1f600. The
// same string is the label clicked in the picker, the text expected in the field and the entry
// expected in the settings file.
const std::string k_grinning = "\xF0\x9F\x98\x80";
constexpr int k_pw = 160, k_ph = 120;

// Runs only as the child of the paste test: copies a picture, as a
// screenshot tool would, says "ready" and serves it until the parent ends.
TEST(PastedPictureOwner, CopiesAPicture) {
    if (!std::getenv("TARNWICK_PICTURE_OWNER")) GTEST_SKIP() << "runs as the paste test's clipboard owner only";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // The pixbuf made below uses these bytes in place, without copying them, and gets no destroy
    // callback. They must therefore outlive it for as long as the clipboard is served, hence
    // static.
    static std::vector<guchar> px;
    for (int y = 0; y < k_ph; ++y)
        for (int x = 0; x < k_pw; ++x) {
            // Red grows to the right and green downwards. Multiplying before dividing keeps the
            // steps fine and within a byte: the last column gives 159 * 255 / 160 = 253.
            px.push_back(static_cast<guchar>(x * 255 / k_pw));
            px.push_back(static_cast<guchar>(y * 255 / k_ph));
            px.push_back(200);
            px.push_back(255);
        }
    GdkPixbuf* pb =
        gdk_pixbuf_new_from_data(px.data(), GDK_COLORSPACE_RGB, TRUE, 8, k_pw, k_ph, k_pw * 4, nullptr, nullptr);
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pb);
    // The clipboard holds its own reference to the pixbuf, so only this function's reference is
    // dropped.
    g_object_unref(pb);
    std::fputs("ready\n", stdout);
    // Stdout into a pipe is fully buffered, so without the flush "ready" could stay in this
    // process while it serves the clipboard.
    std::fflush(stdout);
    const auto until = std::chrono::steady_clock::now() + 60s;
    // A parent process id of 1 means the parent has ended and this process was adopted. The 60
    // seconds bound the wait otherwise. GTK hands out clipboard contents only while its events are
    // run, so the loop has to keep turning.
    while (std::chrono::steady_clock::now() < until && getppid() != 1) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        std::this_thread::sleep_for(5ms);
    }
}

std::string seed() {
    std::string fillers;
    // Thirty messages at 09:01 to 09:30 stand between "Hello there" at 09:00 and its reply at
    // 10:00, so the quoted message starts out of view. Each one brings its own leading comma,
    // which lets the list be spliced in after the first message.
    for (int i = 0; i < 30; ++i)
        fillers += fmt::format(R"(, {{"room": 1, "from": "brook", "id": "m-{}", "ts": "2026-12-20T09:{:02}:00Z",
                                   "text": "Filler line {}"}})",
                               i, i + 1, i);
    return R"({
      "accounts": [
        {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
        {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
      ],
      "rooms": [{"id": 1, "name": "General", "owner": "ada", "members": ["brook"]}],
      "messages": [
        {"room": 1, "from": "brook", "id": "m-hello", "ts": "2026-12-20T09:00:00Z", "text": "Hello there"})" +
           fillers + R"(,
        {"room": 1, "from": "ada", "id": "m-reply", "ts": "2026-12-20T10:00:00Z", "text": "Back to that",
         "reply_to": "m-hello"}
      ]
    })";
}

class ComposerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        // The emoji list is set before any client signs in, so it holds exactly one known emoji.
        world.service->with_model([](auto& m) {
            m.emoji = {{"groups", {"Smileys"}},
                       {"emoji", {{{"k", "1f600"}, {"c", k_grinning}, {"n", "grinning face"}, {"w", {"smile"}}, {"g", 0}}}}};
        });
    }
    // "Back to that" is the newest seeded message, so waiting for it means the end of the room's
    // history is on screen when a test starts.
    std::unique_ptr<test::RigClient> in_general(const std::string& name, const std::string& size = "1180x780") {
        auto c = world.signed_in(name, name, "secret-" + name, size);
        EXPECT_TRUE(c && c->open_room(1));
        EXPECT_TRUE(c->wait("Back to that", 15s));
        return c;
    }
    // Polls the client's widget log and returns a copy of the first match in log order, or nothing
    // once the limit has passed. The log is read at least once, however short the limit. Tests
    // also use it with a short limit to show that something is absent.
    static std::optional<test::RigWidget> find(test::RigClient& c, const std::function<bool(const test::RigWidget&)>& f,
                                               std::chrono::milliseconds limit = 10s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        do {
            for (const auto& w : c.log())
                if (f(w)) return w;
            // No screen shows this text, so the wait simply runs out and serves as a 50 ms pause
            // between polls. The other loops here pause the same way.
            c.wait("~never~", 50ms);
        } while (std::chrono::steady_clock::now() < until);
        return std::nullopt;
    }
    static std::string field_text(test::RigClient& c) {
        auto w = c.widget_id("composer-field");
        // The marker keeps a missing field apart from an empty one in a failure message.
        return w ? w->value : "~no field~";
    }
    static void shots(test::RigClient& c, const std::string& what) {
        for (const char* palette : {"light", "midnight"}) {
            ASSERT_TRUE(c.theme(palette));
            ASSERT_TRUE(c.shot(fmt::format("composer-{}-{}", what, palette)));
        }
    }
    // Counts the Chat frames the service has recorded since it started, so callers compare with an
    // earlier count or with zero. A frame that is not JSON parses to a discarded value, which is
    // no object and adds nothing.
    std::size_t chats() {
        std::size_t n = 0;
        for (const auto& f : world.service->frames()) {
            auto j = nlohmann::json::parse(f.text, nullptr, false);
            n += j.is_object() && j.value("type", "") == "Chat";
        }
        return n;
    }
    test::RigWorld world{seed()};
};

TEST_F(ComposerWindow, APastedPictureGoesWithSendAndIsSavedFromTheOtherSidesViewer) {
    auto ada = in_general("ada");
    auto brook = in_general("brook");
    // The owner needs the clients' own display, since each X display has its own clipboard. It
    // starts after both sign-ins, so they use up none of its 60 seconds.
    test::ClipboardOwner owner("PastedPictureOwner.*", {{"TARNWICK_PICTURE_OWNER", "1"}, {"DISPLAY", world.display}});
    ASSERT_GT(owner.pid, 0);
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->wait_focus("composer-field"));
    ASSERT_TRUE(ada->type("look"));
    ASSERT_TRUE(ada->press("V ctrl"));
    ASSERT_TRUE(ada->wait("1 file(s) attached \xE2\x80\x94 not sent yet", 10s));
    EXPECT_EQ(field_text(*ada), "look") << "the paste typed text too";
    shots(*ada, "pending-picture");
    ASSERT_TRUE(ada->click("Send"));
    ASSERT_TRUE(ada->wait_gone("1 file(s) attached \xE2\x80\x94 not sent yet", 10s));

    auto is_picture = [](const test::RigWidget& w) { return w.role == "button" && w.value == "picture"; };
    auto picture = find(*brook, is_picture, 20s);
    ASSERT_TRUE(picture) << "the picture does not show on the other side";
    EXPECT_EQ(picture->label.rfind("pasted-", 0), 0u) << picture->label;
    const fs::path saved = world.dir.path / "saved.png";
    ASSERT_TRUE(brook->ok("save-as " + saved.string()));
    // The row moves after it first shows (the list follows the bottom, the
    // picture takes its decoded size): a click that found it moved is made
    // again where it is now.
    bool viewer = false;
    // The first try clicks the widget already found, and later tries look it up again. Each gives
    // the viewer 5 seconds to show "Save".
    for (int i = 0; i < 5 && !viewer; ++i) {
        if (i > 0) picture = find(*brook, is_picture, 5s);
        ASSERT_TRUE(picture);
        ASSERT_TRUE(brook->click_at(*picture));
        viewer = brook->wait("Save", 5s);
    }
    ASSERT_TRUE(viewer) << "a click on the picture does not open the viewer";
    shots(*brook, "viewer");
    ASSERT_TRUE(brook->click_id("media-save"));
    std::string head;
    // The file may not exist yet or may be partly written, so it is read afresh up to 200 times,
    // about 10 seconds of pauses, until it holds the 8 bytes of a PNG signature.
    for (int i = 0; i < 200 && head.size() < 8; ++i) {
        std::ifstream in(saved, std::ios::binary);
        head.assign(std::istreambuf_iterator<char>(in), {});
        if (head.size() < 8) brook->wait("~never~", 50ms);
    }
    ASSERT_GE(head.size(), 8u) << "nothing was saved";
    EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ComposerWindow, AtBrThenEnterCompletesTheNameAndSendsNothing) {
    auto ada = in_general("ada");
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->wait_focus("composer-field"));
    ASSERT_TRUE(ada->type("hi @br"));
    auto row = find(*ada, [](const test::RigWidget& w) { return w.role == "menu-item" && w.label == "Brook Mendel"; });
    ASSERT_TRUE(row) << "no mention box";
    const auto field = ada->widget_id("composer-field");
    ASSERT_TRUE(field);
    // Y grows downwards, so the row's bottom edge must be less than the field's top edge.
    EXPECT_LT(row->y1, field->y0) << "the box stands above the field";
    shots(*ada, "mention-box");
    const std::size_t before = chats();
    ASSERT_TRUE(ada->press("Enter"));
    // Only "@br" is replaced: "hi " stays in front, and a space follows the name.
    EXPECT_EQ(field_text(*ada), "hi @Brook Mendel ");
    EXPECT_EQ(chats(), before) << "Enter sent the message";
    EXPECT_FALSE(find(*ada, [](const test::RigWidget& w) { return w.role == "menu-item"; }, 300ms));
}

TEST_F(ComposerWindow, AReplysQuoteTakesTheListToTheMessageAndFlashesIt) {
    auto ada = in_general("ada");
    // "Hello there" is on two widgets: the quote inside the reply is a button, the original
    // message a label. The role tells them apart here and in in_view.
    auto is_quote = [](const test::RigWidget& w) { return w.role == "button" && w.label == "Hello there"; };
    // The rows above are still being measured after the first frames: the
    // quote is clicked once it stands still.
    auto quote = find(*ada, is_quote);
    ASSERT_TRUE(quote);
    for (int i = 0; i < 100; ++i) {
        ada->wait("~never~", 100ms);
        auto again = find(*ada, is_quote);
        ASSERT_TRUE(again);
        // Two looks at least 100 ms apart must give exactly the same position before the quote
        // counts as standing still.
        const bool still = again->x0 == quote->x0 && again->y0 == quote->y0;
        quote = again;
        if (still) break;
    }
    // The log can list rows outside the visible list, so being found is not enough. The whole
    // label must lie between y 60 and 640 of the 780 pixel high window.
    auto in_view = [&](const test::RigWidget& w) {
        return w.role == "label" && w.label == "Hello there" && w.y0 > 60 && w.y1 < 640;
    };
    // If the message were already visible, finding it after the click would prove no jump.
    EXPECT_FALSE(find(*ada, in_view, 200ms)) << "the message is in view before the jump";
    ASSERT_TRUE(ada->click_at(*quote));
    // The row flashes as it comes into view, then the flash ends by itself.
    ASSERT_TRUE(ada->wait("Highlighted message", 10s)) << "no flash";
    auto bubble = find(*ada, in_view, 10s);
    ASSERT_TRUE(bubble) << "the list did not go to the message";
    // The flash and the bubble from one frame: the list may still be moving.
    std::optional<test::RigWidget> flash;
    // Both are taken from a single reading of the log, because positions from two readings could
    // differ by the list's movement.
    for (const auto& w : ada->log()) {
        if (w.label == "Highlighted message") flash = w;
        if (in_view(w)) bubble = w;
    }
    // The flash was already seen above but may have ended by this reading, so its extent is
    // checked only if it is still there.
    if (flash) {
        EXPECT_LE(flash->y0, bubble->y0);
        EXPECT_GE(flash->y1, bubble->y1) << "the flash is the message's row";
        ada->shot("composer-reply-flash-midnight");
    }
    EXPECT_TRUE(ada->wait_gone("Highlighted message", 10s)) << "the flash never ends";
    ASSERT_TRUE(ada->shot("composer-reply-after-flash-midnight"));
}

TEST_F(ComposerWindow, AnEmojiFromTheComposersFaceGoesInTheFieldAndIntoTheSettingsFile) {
    auto ada = in_general("ada");
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->type("yes "));
    ASSERT_TRUE(ada->click("Emoji"));
    ASSERT_TRUE(ada->wait(k_grinning, 10s));
    shots(*ada, "emoji-picker");
    ASSERT_TRUE(ada->click(k_grinning));
    // The picked emoji may reach the field a little after the click, so the text is polled for
    // about 5 seconds before it is checked.
    for (int i = 0; i < 100 && field_text(*ada) != "yes " + k_grinning; ++i) ada->wait("~never~", 50ms);
    EXPECT_EQ(field_text(*ada), "yes " + k_grinning);
    const fs::path settings = world.dir.path / "ada" / "config" / "tarnwick" / "config.json";
    nlohmann::json j;
    for (int i = 0; i < 100; ++i) {
        std::ifstream in(settings);
        // A missing or half-written file gives a discarded value instead of an exception, and the
        // loop tries again. It can also run out without success, so the conditions are asserted
        // again below.
        j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object() && j.contains("recent_emoji") && !j["recent_emoji"].empty()) break;
        ada->wait("~never~", 50ms);
    }
    ASSERT_TRUE(j.is_object() && j.contains("recent_emoji")) << "no recent emoji in " << settings;
    ASSERT_FALSE(j["recent_emoji"].empty());
    EXPECT_EQ(j["recent_emoji"][0], k_grinning);
    // No message was sent in this test, so the count since the service started must still be zero.
    EXPECT_EQ(chats(), 0u);
}

TEST_F(ComposerWindow, OnAPhoneThePaperclipOpensTheAttachMenu) {
    auto ada = in_general("ada", "420x780");
    ASSERT_TRUE(ada->click("Attach a file"));
    ASSERT_TRUE(ada->wait("Photo", 10s));
    // These two are looked up without waiting, so they must be there as soon as "Photo" is.
    EXPECT_TRUE(ada->widget("Video") && ada->widget("File"));
    shots(*ada, "attach-menu");
    ASSERT_TRUE(ada->press("Escape"));
    ASSERT_TRUE(ada->wait_gone("Photo", 10s));
}

}  // namespace
}  // namespace tarnwick
