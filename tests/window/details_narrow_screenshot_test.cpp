// The room details page and the profile card's bottom sheet at phone width,
// in a dark and a light palette, as screenshots under the screenshot folder
// (details-narrow-<what>-<palette>.png), with the sheet's place checked.
#include <gtest/gtest.h>

#include "support/rig.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// The steps below lean on this data. Two messages carry the pinned flag, which gives the "(2)" in
// the menu entry. Ada's message comes last and is the sign that the conversation is on view. It
// also holds the word searched for at the end.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada",
     "role": "admin"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"},
    {"id": 3, "name": "Cyrus Vance", "username": "cyrus", "email": "cyrus@example.test", "password": "secret-cyrus"}
  ],
  "rooms": [{"id": 1, "name": "General", "is_private": true, "owner": "ada", "members": ["brook", "cyrus"]}],
  "messages": [
    {"room": 1, "from": "brook", "id": "m-green", "ts": "2026-12-20T09:00:00Z", "text": "Deploy at noon, the build is green.",
     "pinned": true},
    {"room": 1, "from": "cyrus", "id": "m-files", "ts": "2026-12-20T09:02:00Z", "text": " ", "pinned": true},
    {"room": 1, "from": "ada", "id": "m-thanks", "ts": "2026-12-20T09:05:00Z", "text": "Thanks, deploy it."}
  ]
})";

// Used both for the window asked for, "420x820", and for the sheet's expected edges, so a change
// here moves the two together.
constexpr int k_width = 420, k_height = 820;

// A failed ASSERT leaves only this helper, and the calling test carries on. After a full run the
// client stays in the light palette, so the steps between two calls run in light.
void shots(test::RigClient& c, const std::string& what) {
    for (const char* palette : {"midnight", "light"}) {
        ASSERT_TRUE(c.theme(palette));
        ASSERT_TRUE(c.shot(std::string("details-narrow-") + what + "-" + palette)) << what << " " << palette;
    }
}

TEST(DetailsNarrowScreenshots, TheDetailsPageAndTheCardsSheetAtPhoneWidth) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto brook = world.signed_in("brook", "brook", "secret-brook");
    ASSERT_TRUE(brook && brook->open_room(1));
    auto ada = world.signed_in("ada", "ada", "secret-ada", std::to_string(k_width) + "x" + std::to_string(k_height));
    ASSERT_TRUE(ada && ada->open_room(1));
    // Seen here first, because the later wait for this text to go would prove nothing if it had
    // never been shown.
    ASSERT_TRUE(ada->wait("Thanks, deploy it.", 15s));

    ASSERT_TRUE(ada->click("users"));
    ASSERT_TRUE(ada->wait("Cyrus Vance", 10s));
    ASSERT_TRUE(ada->wait("Leave this room", 5s)) << "the narrow page has no leave button";
    ASSERT_TRUE(ada->wait_gone("Thanks, deploy it.", 5s)) << "the page does not take the conversation's place";
    shots(*ada, "members");

    ASSERT_TRUE(ada->click("Brook Mendel"));
    ASSERT_TRUE(ada->wait("Kick", 10s));
    auto kick = ada->control("Kick");
    ASSERT_TRUE(kick);
    // The button stands in for the sheet: at 420 wide it must measure 384, give or take 1, and its
    // lower edge must lie below 760.
    EXPECT_NEAR(kick->x1 - kick->x0, k_width - 36, 1.f) << "the sheet is not as wide as the window";
    EXPECT_GT(kick->y1, k_height - 60) << "the sheet does not stand on the bottom edge";
    shots(*ada, "card-sheet");
    // The sheet has to be gone before the page's back button is clicked.
    ASSERT_TRUE(ada->press("Escape"));
    ASSERT_TRUE(ada->wait_gone("Kick", 5s));

    ASSERT_TRUE(ada->click("back"));
    ASSERT_TRUE(ada->wait("Thanks, deploy it.", 5s)) << "the page's back does not return to the conversation";
    ASSERT_TRUE(ada->click("more"));
    ASSERT_TRUE(ada->wait("Pinned messages (2)", 5s)) << "the compact menu lacks the pins";
    ASSERT_TRUE(ada->click("Pinned messages (2)"));
    // Waits for the id from the seed, since the message's text also belongs to the conversation.
    ASSERT_TRUE(ada->wait("m-green", 10s));
    shots(*ada, "pins");

    ASSERT_TRUE(ada->click("back"));
    ASSERT_TRUE(ada->click("more"));
    ASSERT_TRUE(ada->wait("Search history", 5s));
    ASSERT_TRUE(ada->click("Search history"));
    // The bytes are the UTF-8 ellipsis. This hint shows while the query is still empty; the six
    // letters typed next pass the minimum.
    ASSERT_TRUE(ada->wait("Type at least 2 characters\xE2\x80\xA6", 5s));
    ASSERT_TRUE(ada->type("deploy"));
    // Only the message with "deploy" in lower case is waited for, so the test does not settle
    // whether "Deploy" matches too.
    ASSERT_TRUE(ada->wait("m-thanks", 10s));
    shots(*ada, "history");
}

}  // namespace
}  // namespace tarnwick
