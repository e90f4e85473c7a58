// Signing out and in as someone else in one real window: what the first
// account typed, chose or left open (the contact filter and the find mode,
// a new room's draft, a room password, the emoji search, the phone's home
// tab) is gone from the second account's screens.
#include <gtest/gtest.h>

#include "support/palette_shots.hpp"
#include "support/rig.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Cleo is a contact of both; the Attic is hers, behind a password.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"},
    {"id": 3, "name": "Cleo Park", "username": "cleo", "email": "cleo@example.test", "password": "secret-cleo"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada", "members": ["brook"]},
    {"id": 2, "name": "Attic", "is_private": true, "owner": "cleo", "password": "stairs"}
  ],
  "messages": [
    {"room": 1, "from": "ada", "id": "m-1", "ts": "2026-12-20T09:00:00Z", "text": "Morning, all."}
  ],
  "contacts": [
    {"from": "cleo", "to": "ada", "status": "accepted"},
    {"from": "cleo", "to": "brook", "status": "accepted"}
  ]
})";

const char* k_no_match = "No contact matches that.";

// Finds the Attic through the dashboard's room search and opens its prompt.
bool open_attic(test::RigClient& c) {
    return c.click_id("dash-room-search") && c.press("A ctrl") && c.type("Att") && c.wait("Search results", 10s) &&
           c.click("Attic") && c.wait_focus("room-password-field", 5s);
}

TEST(SignOutWindow, TheNextAccountSeesNoneOfWhatTheLastOneLeftBehind) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto c = world.signed_in("shared", "ada", "secret-ada", "560x460");
    ASSERT_TRUE(c);

    // The phone's home tab.
    ASSERT_TRUE(c->click("Contacts"));
    ASSERT_TRUE(c->wait("Cleo Park", 10s));
    ASSERT_EQ(c->control("Contacts")->value, "selected");

    // The contact filter, then the find mode.
    ASSERT_TRUE(c->size(1180, 780));
    ASSERT_TRUE(c->click_id("contact-filter"));
    ASSERT_TRUE(c->type("lovelace-secret"));
    ASSERT_TRUE(c->wait(k_no_match, 5s));
    ASSERT_TRUE(c->click("Find people"));
    ASSERT_TRUE(c->wait_gone(k_no_match, 5s));

    // A new room's draft, put aside.
    ASSERT_TRUE(c->click("Create Room"));
    ASSERT_TRUE(c->wait_focus("new-room-name", 5s));
    ASSERT_TRUE(c->type("Draft room"));
    ASSERT_TRUE(c->click_id("new-room-password"));
    ASSERT_TRUE(c->type("pw-draft"));
    ASSERT_TRUE(c->click("Cancel"));
    ASSERT_TRUE(c->wait_gone("Room name", 5s));

    // A room password begun and put aside.
    ASSERT_TRUE(open_attic(*c));
    ASSERT_TRUE(c->type("guess"));
    ASSERT_TRUE(c->click("Cancel"));
    ASSERT_TRUE(c->wait_gone("Private room", 5s));

    // The emoji picker left open with a search.
    ASSERT_TRUE(c->open_room(1));
    ASSERT_TRUE(c->wait("Morning, all.", 10s));
    ASSERT_TRUE(c->click("Emoji"));
    ASSERT_TRUE(c->settled("Search emoji"));
    ASSERT_TRUE(c->click_id("emoji-search"));
    ASSERT_TRUE(c->type("smile"));
    ASSERT_EQ(c->widget_id("emoji-search")->value, "smile");
    // Home and out through the account menu (a click outside the picker may
    // only close it).
    ASSERT_TRUE(c->click("back"));
    if (!c->wait("Account", 3s)) {
        ASSERT_TRUE(c->click("back"));
    }
    ASSERT_TRUE(c->wait("Account", 10s));
    ASSERT_TRUE(c->click("Account"));
    ASSERT_TRUE(c->wait("Sign out", 5s));
    ASSERT_TRUE(c->click("Sign out"));
    ASSERT_TRUE(c->wait_screen("sign-in"));

    // The card offers the last login again: it is typed over.
    ASSERT_TRUE(c->click_id("sign-in-email") && c->press("A ctrl") && c->type("brook"));
    ASSERT_TRUE(c->click_id("sign-in-password") && c->press("A ctrl") && c->type("secret-brook"));
    ASSERT_TRUE(c->press("Enter"));
    ASSERT_TRUE(c->wait_screen("home"));
    ASSERT_TRUE(c->size(560, 460));
    ASSERT_TRUE(c->wait("Chats", 5s));
    EXPECT_EQ(c->control("Chats")->value, "selected") << "Brook starts on Ada's home tab";
    ASSERT_TRUE(c->size(1180, 780));
    ASSERT_TRUE(c->wait("Cleo Park", 10s)) << "Brook's contacts are filtered by Ada's filter";
    EXPECT_FALSE(c->widget(k_no_match));
    auto filter = c->widget_id("contact-filter");
    ASSERT_TRUE(filter) << "the card is still in Ada's find mode";
    EXPECT_EQ(filter->value, "");

    ASSERT_TRUE(c->click("Create Room"));
    // A fresh form is focused at its name; a kept draft is not.
    ASSERT_TRUE(c->wait_focus("new-room-name", 5s)) << "the form holds Ada's draft";
    EXPECT_EQ(c->widget_id("new-room-name")->value, "");
    EXPECT_EQ(c->widget_id("new-room-password")->value, "");
    ASSERT_TRUE(c->click("Cancel"));
    ASSERT_TRUE(c->wait_gone("Room name", 5s));

    ASSERT_TRUE(open_attic(*c));
    EXPECT_EQ(c->widget_id("room-password-field")->value, "");
    ASSERT_TRUE(c->click("Cancel"));
    ASSERT_TRUE(c->wait_gone("Private room", 5s));

    EXPECT_TRUE(test::sized_shots(*c, "sign-out-next-account-home"));

    ASSERT_TRUE(c->size(1180, 780));
    ASSERT_TRUE(c->open_room(1));
    ASSERT_TRUE(c->wait("Morning, all.", 10s));
    EXPECT_FALSE(c->widget_id("emoji-search")) << "Ada's emoji picker opens for Brook";
    ASSERT_TRUE(c->click("Emoji"));
    auto search = c->widget_id("emoji-search");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->value, "") << "Brook's emoji search holds Ada's";
}

}  // namespace
}  // namespace tarnwick
