// Ctrl+V right after another program took the clipboard, with real X11 keys
// (no hold) and a real second process owning it: text lands in the composer
// and in a single-line field, a picture becomes an attachment, each time
// the clipboard changes hands.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/clipboard_owner.hpp"
#include "support/rig.hpp"
#include "support/x_input.hpp"

// Last: the X11 headers' macros (None, Status, ...) must not reach the ones above.
#include <X11/keysym.h>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Runs only as the child of the tests below: copies the text after "text:",
// or a picture, says "ready" and serves it until the parent ends it.
TEST(PasteOwner, CopiesTextOrAPicture) {
    const char* what = std::getenv("TARNWICK_PASTE_OWNER");
    if (!what) GTEST_SKIP() << "runs as the paste tests' clipboard owner only";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkClipboard* board = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    const std::string copy = what;
    static std::vector<guchar> px;
    if (copy.rfind("text:", 0) == 0) {
        gtk_clipboard_set_text(board, copy.substr(5).c_str(), -1);
    } else {
        for (int i = 0; i < 40 * 30; ++i) px.insert(px.end(), {static_cast<guchar>(i % 255), 90, 200, 255});
        GdkPixbuf* pb = gdk_pixbuf_new_from_data(px.data(), GDK_COLORSPACE_RGB, TRUE, 8, 40, 30, 40 * 4, nullptr,
                                                 nullptr);
        gtk_clipboard_set_image(board, pb);
        g_object_unref(pb);
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until && getppid() != 1) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        std::this_thread::sleep_for(5ms);
    }
}

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada"}],
  "messages": [
    {"room": 1, "from": "ada", "id": "m-1", "ts": "2026-12-20T09:00:00Z", "text": "The kettle is on."}
  ]
})";

class PasteWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    }
    // Another program takes the clipboard (the last one lets go of it).
    void copy_elsewhere(const std::string& what) {
        owner.reset();
        owner = std::make_unique<test::ClipboardOwner>(
            "PasteOwner.*", std::map<std::string, std::string>{{"TARNWICK_PASTE_OWNER", what}, {"DISPLAY", world.display}});
        ASSERT_GT(owner->pid, 0);
    }
    std::string value(test::RigClient& c, const std::string& id) {
        auto w = c.widget_id(id);
        return w ? w->value : "(not drawn)";
    }
    test::RigWorld world{k_seed};
    test::XInput keys{world.display};
    std::unique_ptr<test::ClipboardOwner> owner;
};

TEST_F(PasteWindow, TheFirstCtrlVAfterAnotherProgramCopiedPastesWhatItCopied) {
    auto c = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->open_room(1));
    ASSERT_TRUE(c->wait("The kettle is on.", 15s));
    ASSERT_TRUE(keys.click_into(*c, "composer-field"));

    copy_elsewhere("text:words from elsewhere");
    keys.tap(XK_v, XK_Control_L);
    ASSERT_TRUE(c->wait_value("composer-field", "words from elsewhere", 10s))
        << "the first paste gave '" << value(*c, "composer-field") << "'";

    copy_elsewhere("picture");
    keys.tap(XK_v, XK_Control_L);
    ASSERT_TRUE(c->wait("1 file(s) attached \xE2\x80\x94 not sent yet", 10s)) << "the copied picture was not attached";
    EXPECT_EQ(value(*c, "composer-field"), "words from elsewhere") << "the picture's paste typed text too";

    // Pasted twice at once, as an auto-typer sends it: both land.
    copy_elsewhere("text: and more");
    keys.tap(XK_v, XK_Control_L, false);
    keys.tap(XK_v, XK_Control_L);
    EXPECT_TRUE(c->wait_value("composer-field", "words from elsewhere and more and more", 10s))
        << "the pastes after the picture gave '" << value(*c, "composer-field") << "'";

    // A single-line field: the history search.
    auto search = c->control("search");
    ASSERT_TRUE(search);
    keys.click(*c, *search);
    ASSERT_TRUE(c->wait_focus("history-search", 10s));
    copy_elsewhere("text:kettle");
    keys.tap(XK_v, XK_Control_L);
    EXPECT_TRUE(c->wait_value("history-search", "kettle", 10s))
        << "the search field's paste gave '" << value(*c, "history-search") << "'";
}

}  // namespace
}  // namespace tarnwick
