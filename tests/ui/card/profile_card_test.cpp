// The profile card: what it shows for whom (buttons, presence, names,
// chip, kick), where it stands, and its actions drawn by the router.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "theme/theme.hpp"
#include "ui/card/card.hpp"
#include "ui/draw.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using ui::card::Buttons;
using ui::card::Presence;

// The first tests build an app state and a ProfileCard by hand and check facts(), buttons() and
// place() directly, without drawing a frame; buttons() decides from what facts() gathered together
// with the card. The ProfileCardScreen tests draw the whole app instead and open the card with
// open_profile_card. The profile then arrives as a UserProfile event, and until it does a
// stranger's card offers nothing to add, so those tests apply the event before they click. A click
// is checked by the requests sent and by the app state it leaves.
protocol::ContactRow contact(std::int32_t user, std::string status, std::string direction, bool online = false) {
    protocol::ContactRow r;
    r.id = 40 + user;
    r.user_id = user;
    r.name = "Someone";
    r.status = std::move(status);
    r.direction = std::move(direction);
    r.online = online;
    return r;
}

app::ProfileCard card_for(std::string id, std::optional<bool> can_message) {
    app::ProfileCard c;
    c.user_id = std::move(id);
    c.name = "Brook Mendel";
    // Empty means that the profile has not arrived, a third state beside yes and no.
    c.can_message = can_message;
    return c;
}

TEST(ProfileCardFacts, ButtonsByContactStateAndTheProfilesAnswer) {
    struct Case {
        const char* what;
        std::string id;
        std::optional<bool> can_message;
        std::optional<protocol::ContactRow> row;
        bool request_sent;
        Buttons buttons;
    };
    // An accepted contact gets MessageAndCall whatever can_message says, even while it is empty.
    // Without a contact row, an empty can_message gives Waiting and a false one gives AddContact,
    // unless request_sent is set on the card.
    const Case cases[] = {
        {"the user's own card", "db-1", true, std::nullopt, false, Buttons::EditProfile},
        {"profile not here yet, no contact", "db-2", std::nullopt, std::nullopt, false, Buttons::Waiting},
        {"profile not here yet, accepted contact", "db-2", std::nullopt, contact(2, "accepted", ""), false,
         Buttons::MessageAndCall},
        {"an accepted contact whose profile says no", "db-2", false, contact(2, "accepted", ""), false,
         Buttons::MessageAndCall},
        {"may message", "db-2", true, std::nullopt, false, Buttons::MessageAndCall},
        {"a request came in", "db-2", false, contact(2, "pending", "incoming"), false, Buttons::Accept},
        {"a request went out", "db-2", false, contact(2, "pending", "outgoing"), false, Buttons::Sent},
        {"sent from this card", "db-2", false, std::nullopt, true, Buttons::Sent},
        {"a stranger", "db-2", false, std::nullopt, false, Buttons::AddContact},
    };
    for (const Case& c : cases) {
        // A fresh harness for each case keeps one case's contact row out of the next.
        test::AppHarness h{test::SignedIn::ada};
        if (c.row) h.app.contact_rows = {*c.row};
        app::ProfileCard card = card_for(c.id, c.can_message);
        card.request_sent = c.request_sent;
        const auto f = ui::card::facts(h.app, card);
        EXPECT_EQ(ui::card::buttons(f, card), c.buttons) << c.what;
    }
}

TEST(ProfileCardFacts, PresenceNamesChipAndKick) {
    test::AppHarness h{test::SignedIn::ada};
    h.app.me->role = "member";
    const auto own = ui::card::facts(h.app, card_for("db-1", true));
    EXPECT_EQ(own.presence, Presence::Online);
    EXPECT_FALSE(own.can_kick);
    EXPECT_EQ(ui::card::facts(h.app, card_for("db-2", false)).presence, Presence::Unknown);

    h.app.contact_rows = {contact(2, "accepted", "", false)};
    h.app.contact_rows[0].nickname = "Brooky";
    EXPECT_EQ(ui::card::facts(h.app, card_for("db-2", true)).presence, Presence::Offline);

    protocol::RoomInfo r;
    r.id = 3;
    // The owner is given as the number in the user id "db-2", so the card's user is the owner of
    // this room.
    r.owner_id = 2;
    h.app.rooms = {r};
    h.app.view = app::View::room_of(3);
    protocol::UserData present;
    present.id = "db-2";
    h.app.room_users = {present};
    app::ProfileCard card = card_for("db-2", true);
    card.role = "admin";
    auto f = ui::card::facts(h.app, card);
    EXPECT_EQ(f.chip, std::optional<std::string_view>("Owner")) << "the room's owner before the account's role";
    EXPECT_FALSE(f.can_kick) << "only administrators of the service kick";
    h.app.me->role = "admin";
    f = ui::card::facts(h.app, card);
    EXPECT_TRUE(f.can_kick);
    h.app.room_users.clear();
    EXPECT_FALSE(ui::card::facts(h.app, card).can_kick) << "only someone present in the room";
    // Outside the room its owner no longer counts, so the chip falls back to the role on the card.
    h.app.view = app::View::home();
    EXPECT_EQ(ui::card::facts(h.app, card).chip, std::optional<std::string_view>("Admin"));
}

TEST(ProfileCardPlace, BesideTheAnchorOrLeftOfItAndInsideTheWindow) {
    const ImRect screen({0, 0}, {1200, 800});
    // The card starts 10 to the right of the anchor, at 140 + 10 = 150, and 24 above the anchor's
    // top, at 200 - 24 = 176.
    EXPECT_EQ(ui::card::place({{100, 200}, {140, 240}}, screen, 330).x, 150);
    EXPECT_EQ(ui::card::place({{100, 200}, {140, 240}}, screen, 330).y, 176);
    // On the right the card would end at 1040 + 10 + 288 = 1338, past the window's 1200, so it
    // goes to the left at 702.
    EXPECT_EQ(ui::card::place({{1000, 200}, {1040, 240}}, screen, 330).x, 1000 - 288 - 10) << "no room on the right";
    // Starting at 700 - 24 = 676 the card would reach down to 1006, past 800, so its top is held
    // at 460.
    EXPECT_EQ(ui::card::place({{100, 700}, {140, 740}}, screen, 330).y, 800 - 330 - 10) << "moved up to fit";
    // 0 - 24 would lie above the window, so the top is held at 10.
    EXPECT_EQ(ui::card::place({{100, 0}, {140, 20}}, screen, 330).y, 10);
}

class ProfileCardScreen : public ::testing::Test {
protected:
    void SetUp() override {
        test::signed_in(h);
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(2);
        h.sent();
    }
    void open(const std::string& id) {
        h.app.open_profile_card(id, {300, 300, 340, 340}, "Brook Mendel", std::nullopt, "");
        d.frames(3);
    }
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST_F(ProfileCardScreen, AddAsContactTurnsIntoRequestSentAndTheCardStaysOpen) {
    open("db-2");
    EXPECT_FALSE(d.find("Add as contact")) << "a spinner while the profile is on its way";
    protocol::MemberInfo profile;
    profile.id = 2;
    profile.name = "Brook Mendel";
    // No contact row and a false can_message together give the "Add as contact" button.
    profile.can_message = false;
    h.apply(net::NetEvent{net::NetEvent::UserProfile{profile}});
    d.frames(2);
    ASSERT_TRUE(d.click("Add as contact"));
    d.frames(2);
    ASSERT_TRUE(h.app.card);
    EXPECT_TRUE(d.find("Request sent"));
    const auto asked = h.rest_ops<net::Rest::RequestContact>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].user_id, 2);
    EXPECT_TRUE(d.find("You can message your contacts and the people in your private rooms."));
}

TEST_F(ProfileCardScreen, AFailedProfileFetchEndsTheWaiting) {
    open("db-2");
    protocol::MemberInfo who;
    who.id = 2;
    // The second field marks the fetch as failed. The row in it has no name set, so the name check
    // below would fail if a failed answer were copied over the card.
    h.apply(net::NetEvent{net::NetEvent::UserProfile{who, true}});
    d.frames(2);
    EXPECT_TRUE(d.find("Add as contact"));
    ASSERT_TRUE(h.app.card);
    EXPECT_EQ(h.app.card->name, "Brook Mendel") << "a failure keeps what the card knew";
}

TEST_F(ProfileCardScreen, MessageOpensTheConversationWithTheComposerFocusedAndEscapeCloses) {
    open("db-2");
    protocol::MemberInfo profile;
    profile.id = 2;
    profile.name = "Brook Mendel";
    profile.can_message = true;
    h.apply(net::NetEvent{net::NetEvent::UserProfile{profile}});
    d.frames(2);
    ASSERT_TRUE(d.click("Message"));
    d.frames(2);
    EXPECT_FALSE(h.app.card);
    EXPECT_TRUE(h.app.view.is_pm());
    EXPECT_EQ(h.app.view.peer, "db-2");

    open("db-3");
    ASSERT_TRUE(h.app.card);
    d.press(ImGuiKey_Escape);
    d.frames(1);
    EXPECT_FALSE(h.app.card);
    open("db-3");
    // The card stands beside the anchor, from x = 350 to 638, so a press near the lower left
    // corner misses it.
    d.press_at({20, 760});
    EXPECT_FALSE(h.app.card) << "a press outside closes it";
}

TEST_F(ProfileCardScreen, TheOwnCardOffersOnlyEditProfile) {
    // No UserProfile event is applied here: the user's own card does not wait for one.
    open("db-1");
    EXPECT_TRUE(d.find("This is you"));
    EXPECT_FALSE(d.find("Message"));
    EXPECT_FALSE(d.find("Kick"));
    ASSERT_TRUE(d.click("Edit profile"));
    d.frames(2);
    EXPECT_FALSE(h.app.card);
    EXPECT_TRUE(h.app.settings_open);
}

TEST_F(ProfileCardScreen, TheCardOpensOverEveryLayoutThatShowsTheDialogs) {
    struct Case {
        const char* what;
        bool settings, admin;
    };
    for (const Case& c : {Case{"the dashboard", false, false}, Case{"the settings page", true, false},
                          Case{"the administration panel", false, true}}) {
        SCOPED_TRACE(c.what);
        // Both flags are set in each round, as the harness is shared and the layout of the round
        // before has to go.
        h.app.settings_open = c.settings;
        h.app.admin_open = c.admin;
        d.frames(2);
        open("db-1");
        ASSERT_TRUE(h.app.card);
        EXPECT_TRUE(d.find("This is you"));
        // The card is closed before the next round, or the text found there could be left over
        // from this one.
        h.app.card.reset();
        d.frames(2);
        EXPECT_FALSE(d.find("This is you"));
    }
}

}  // namespace
}  // namespace tarnwick
