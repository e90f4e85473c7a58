// Where the keyboard goes, with real X11 pointer and key events: Tab stays
// inside the layer in front, fields take the focus when their dialog or
// panel opens and keep it, and every control of a form is reached by keys.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/palette_shots.hpp"
#include "support/rig.hpp"
#include "support/x_input.hpp"

// Last: the X11 headers' macros (None, Status, ...) must not reach the ones above.
#include <X11/keysym.h>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada"}
  ],
  "messages": [
    {"room": 1, "from": "ada", "id": "m-1", "ts": "2026-12-20T09:00:00Z", "text": "The kettle is on."}
  ]
})";

class FocusWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    }
    // Clicks a control by label with the real pointer.
    bool press(test::RigClient& c, const std::string& label) {
        auto w = c.control(label);
        if (!w) return false;
        keys.click(c, *w);
        return true;
    }
    std::string value(test::RigClient& c, const std::string& id) {
        auto w = c.widget_id(id);
        return w ? w->value : "(not drawn)";
    }
    test::RigWorld world{k_seed};
    test::XInput keys{world.display};
};

// Tab and Shift+Tab go round the dialog's own fields; a key never reaches
// the dashboard's search behind the backdrop.
TEST_F(FocusWindow, TabGoesRoundTheDialogsFieldsOnly) {
    auto c = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(c);
    ASSERT_TRUE(press(*c, "Create Room"));
    ASSERT_TRUE(c->wait_focus("new-room-name", 10s)) << "the dialog's name field did not take the focus";
    keys.type("T");
    keys.tap(XK_Tab);
    keys.type("p");
    keys.tap(XK_Tab);
    keys.type("Q");
    keys.tap(XK_Tab, XK_Shift_L);
    keys.type("w");
    keys.tap(XK_Tab, XK_Shift_L);
    keys.type("R");
    ASSERT_TRUE(c->wait_value("new-room-name", "TQR", 10s)) << "the name holds " << value(*c, "new-room-name");
    EXPECT_EQ(value(*c, "new-room-password"), "\xE2\x80\xA2\xE2\x80\xA2") << "the password took its two keys";
    EXPECT_EQ(value(*c, "dash-room-search"), "") << "a key reached the search behind the dialog";
    EXPECT_TRUE(c->wait_focus("new-room-name", 10s));
}

// The history search takes the focus as its panel opens, and only then:
// typing into the composer afterwards stays in the composer.
TEST_F(FocusWindow, TheHistorySearchTakesTheFocusOnceWhenItOpens) {
    auto c = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->open_room(1));
    ASSERT_TRUE(c->wait("The kettle is on.", 15s));
    ASSERT_TRUE(press(*c, "search"));
    ASSERT_TRUE(c->wait_focus("history-search", 10s)) << "the opened search did not take the focus";
    ASSERT_TRUE(keys.click_into(*c, "composer-field")) << "the click did not give the composer the focus";
    keys.type("abc");
    EXPECT_TRUE(c->wait_value("composer-field", "abc", 10s))
        << "the composer holds '" << value(*c, "composer-field") << "', the search '" << value(*c, "history-search")
        << "'";
    EXPECT_EQ(value(*c, "history-search"), "");
}

// The sign-up form is finished from the keyboard alone: Tab reaches the
// terms box after the last field, Space ticks it, Shift+Tab goes back and
// Enter sends the form with the terms accepted.
TEST_F(FocusWindow, TheTermsBoxIsReachedWithTabAndTickedWithSpace) {
    auto c = world.client("grace");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_TRUE(c->click("Sign up"));
    ASSERT_TRUE(c->wait_screen("sign-up"));
    ASSERT_TRUE(keys.click_into(*c, "sign-up-name"));
    keys.type("Grace Hopper");
    keys.tap(XK_Tab);
    keys.type("grace");
    keys.tap(XK_Tab);
    keys.tap(XK_Tab);
    keys.type("cobol-1959");
    keys.tap(XK_Tab);
    keys.type("cobol-1959");
    ASSERT_TRUE(c->wait_value("sign-up-username", "grace", 10s)) << value(*c, "sign-up-username");
    keys.tap(XK_Tab);
    ASSERT_TRUE(c->wait_focus("role:checkbox", 10s)) << "Tab from the last field did not reach the terms box";
    keys.tap(XK_space);
    ASSERT_TRUE(c->wait_value("role:checkbox", "on", 10s)) << "Space did not tick the box";
    keys.tap(XK_space);
    ASSERT_TRUE(c->wait_value("role:checkbox", "off", 10s)) << "Space did not untick the box";
    keys.tap(XK_space);
    ASSERT_TRUE(c->wait_value("role:checkbox", "on", 10s));
    EXPECT_TRUE(test::light_and_dark_shots(*c, "sign-up-terms-focused"));
    keys.tap(XK_Tab, XK_Shift_L);
    ASSERT_TRUE(c->wait_focus("sign-up-confirm", 10s)) << "Shift+Tab did not go back to the last field";
    keys.tap(XK_Return);
    auto signup = world.service->wait_request("POST", "/signup", 10s);
    ASSERT_TRUE(signup) << "Enter did not send the form";
    EXPECT_NE(signup->body.find("accept_terms=on"), std::string::npos) << signup->body;
}

}  // namespace
}  // namespace tarnwick
