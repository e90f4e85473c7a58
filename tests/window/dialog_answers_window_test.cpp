// Dialogs that wait for the service's answer, with real X11 keys: a refused
// room name or room password keeps the dialog open with what was typed and
// says why under the field; the answer that agrees closes it. Fields that a
// dialog or page opens for take the focus as they appear.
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

// Brook's Vault takes a password; Ada is not in it. Cy has no e-mail address.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"},
    {"id": 3, "name": "Cy Young", "username": "cy", "password": "secret-cy"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada"},
    {"id": 2, "name": "Vault", "is_private": true, "password": "open-sesame", "owner": "brook"}
  ],
  "messages": [
    {"room": 1, "from": "ada", "id": "m-1", "ts": "2026-12-20T09:00:00Z", "text": "The kettle is on."},
    {"room": 2, "from": "brook", "id": "m-2", "ts": "2026-12-20T09:00:00Z", "text": "Welcome to the vault."}
  ]
})";

const std::string k_dot = "\xE2\x80\xA2";

std::string dots(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += k_dot;
    return s;
}

class DialogAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    }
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

TEST_F(DialogAnswers, ATakenRoomNameKeepsTheDialogOpenWithWhatWasTyped) {
    auto c = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(c);
    ASSERT_TRUE(press(*c, "Create Room"));
    ASSERT_TRUE(c->wait_focus("new-room-name", 10s));
    keys.type("general");
    keys.tap(XK_Tab);
    keys.type("pw");
    keys.tap(XK_Tab, XK_Shift_L);
    ASSERT_TRUE(c->wait_focus("new-room-name", 10s));
    keys.tap(XK_Return);
    ASSERT_TRUE(c->wait("A room with that name exists.", 10s)) << "the refusal did not show in the dialog";
    EXPECT_EQ(value(*c, "new-room-name"), "general");
    EXPECT_EQ(value(*c, "new-room-password"), dots(2));
    EXPECT_TRUE(c->wait_focus("new-room-name", 10s)) << "the name lost the focus";
    EXPECT_TRUE(test::light_and_dark_shots(*c, "new-room-refused"));
    // Mended in place, the name is taken and the dialog closes.
    keys.type(" two");
    ASSERT_TRUE(c->wait_gone("A room with that name exists.", 10s)) << "the refusal outlived the name it was about";
    keys.tap(XK_Return);
    ASSERT_TRUE(c->wait_gone("Room name", 10s)) << "the dialog stayed after the room was made";
    bool made = false;
    world.service->with_model([&](local_service::Model& m) {
        for (const auto& r : m.rooms) made |= r.name == "general two" && r.password.has_value();
    });
    EXPECT_TRUE(made) << "the room was not made with the name and password typed";
}

TEST_F(DialogAnswers, AWrongRoomPasswordKeepsThePromptOpenToTryAgain) {
    auto c = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(c);
    // Found by the room search, as a room one is not in is.
    ASSERT_TRUE(keys.click_into(*c, "dash-room-search"));
    keys.type("vault");
    ASSERT_TRUE(c->wait("Vault", 10s)) << "the search did not find the room";
    ASSERT_TRUE(press(*c, "Vault"));
    ASSERT_TRUE(c->wait_focus("room-password-field", 10s)) << "the prompt's field did not take the focus";
    keys.type("nope");
    keys.tap(XK_Return);
    ASSERT_TRUE(c->wait("Wrong password.", 10s)) << "the refusal did not show in the prompt";
    EXPECT_EQ(value(*c, "room-password-field"), dots(4));
    EXPECT_TRUE(c->wait_focus("room-password-field", 10s));
    EXPECT_TRUE(test::light_and_dark_shots(*c, "room-password-refused"));
    keys.tap(XK_a, XK_Control_L);
    keys.type("open-sesame");
    ASSERT_TRUE(c->wait_value("room-password-field", dots(11), 10s));
    keys.tap(XK_Return);
    ASSERT_TRUE(c->wait("Welcome to the vault.", 10s)) << "the right password did not open the room";
    EXPECT_TRUE(c->wait_gone("Password", 10s)) << "the prompt stayed after the room opened";
}

TEST_F(DialogAnswers, TheRenameAndAddEmailFieldsTakeTheFocusAsTheyOpen) {
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada);
    ASSERT_TRUE(ada->open_room(1));
    ASSERT_TRUE(ada->wait("The kettle is on.", 15s));
    ASSERT_TRUE(press(*ada, "more"));
    ASSERT_TRUE(ada->wait("Rename room\xE2\x80\xA6", 5s));
    ASSERT_TRUE(press(*ada, "Rename room\xE2\x80\xA6"));
    ASSERT_TRUE(ada->wait_focus("rename-room-name", 10s)) << "the rename field did not take the focus";
    keys.type(" Loft");
    EXPECT_TRUE(ada->wait_value("rename-room-name", "General Loft", 10s)) << value(*ada, "rename-room-name");

    auto cy = world.signed_in("cy", "cy", "secret-cy");
    ASSERT_TRUE(cy);
    ASSERT_TRUE(cy->wait("Add email", 10s));
    ASSERT_TRUE(press(*cy, "Add email"));
    ASSERT_TRUE(cy->wait_focus("profile-email", 10s)) << "the e-mail field did not take the focus";
    keys.type("cy@example.test");
    EXPECT_TRUE(cy->wait_value("profile-email", "cy@example.test", 10s)) << value(*cy, "profile-email");
}

}  // namespace
}  // namespace tarnwick
