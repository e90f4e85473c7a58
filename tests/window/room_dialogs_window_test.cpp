// A room's people and dialogs between two real clients under Xvfb against
// the local service: muting, inviting, renaming, clearing, leaving for good,
// kicking and the profile card's write action, each seen on both sides.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <regex>

#include "support/rig.hpp"
#include "support/service_frames.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Ada administers the service. General is hers with Brook in it; Brook owns
// the Watercooler with Ada in it; the Lab is Ada's alone.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada",
     "role": "admin"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "is_private": true, "owner": "ada", "members": ["brook"]},
    {"id": 2, "name": "Watercooler", "is_private": true, "owner": "brook", "members": ["ada"]},
    {"id": 3, "name": "Lab", "is_private": true, "owner": "ada"}
  ],
  "messages": [
    {"room": 1, "from": "brook", "id": "m-brook", "ts": "2026-12-20T09:00:00Z", "text": "Brook says the build is green."},
    {"room": 1, "from": "ada", "id": "m-ada", "ts": "2026-12-20T09:05:00Z", "text": "Ada ships it on Friday."},
    {"room": 2, "from": "brook", "id": "m-water", "ts": "2026-12-20T09:10:00Z", "text": "Coffee is ready."}
  ]
})";

// Both repeat seed messages of room 1 word for word: the tests wait for them on screen, so a
// change to either text in the seed has to be made here too.
const std::string k_brook_line = "Brook says the build is green.";
const std::string k_ada_line = "Ada ships it on Friday.";

// GoogleTest builds a new fixture for each test, so each starts from the seed in its own world,
// and one test's kick or rename can't reach the next. The clients are locals of the test bodies
// and so are destroyed before the world that made them.
class RoomDialogsWindow : public ::testing::Test {
protected:
    // The world is built with the fixture object, where a fatal assertion can't be used. Its
    // failure is kept as text and raised here, which makes GoogleTest skip the test body.
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    std::unique_ptr<test::RigClient> signed_in(const std::string& name, const std::string& password,
                                               const std::string& size = "1180x780") {
        return world.signed_in(name, name, password, size);
    }
    // Returns a client whose room history has arrived, with `line` as the proof, so a later check
    // that a text is gone can't pass on a pane still loading. The checks are EXPECT because ASSERT
    // can't be used in a function that returns a value: after a failure the client still comes
    // back and the test goes on.
    std::unique_ptr<test::RigClient> in_room(const std::string& name, const std::string& password, int room,
                                             const std::string& line, const std::string& size = "1180x780") {
        auto c = signed_in(name, password, size);
        EXPECT_TRUE(c->open_room(room));
        EXPECT_TRUE(c->wait(line, 15s));
        return c;
    }
    // Opens the options menu and picks an entry.
    static bool pick_option(test::RigClient& c, const std::string& entry) {
        return c.click("more") && c.wait(entry, 5s) && c.click(entry);
    }
    // The members tool is labelled with its counts ("online/total").
    static bool open_members(test::RigClient& c) {
        const std::regex counts(R"(\d+/\d+)");
        // The whole label has to fit the pattern: "2/2" does, "2/2 online" doesn't. The first
        // match decides: if its click or the wait for the pane fails, the result is false without
        // a try at a later widget.
        for (const auto& w : c.log())
            if (w.role != "label" && std::regex_match(w.label, counts)) return c.click_at(w) && c.wait("Members", 5s);
        return false;
    }
    // Rests the pointer on a widget without pressing, so hover-only controls show.
    static bool hover(test::RigClient& c, const test::RigWidget& w) {
        // The pointer goes to the middle of the box and the wheel turns by zero, so nothing
        // scrolls: x from 100 to 300 and y from 40 to 80 give 200 and 60.
        return c.ok(fmt::format("wheel 0 @{},{}", (w.x0 + w.x1) * 0.5f, (w.y0 + w.y1) * 0.5f));
    }
    std::vector<nlohmann::json> frames_of(const std::string& type) { return test::frames_of(*world.service, type); }
    test::RigWorld world{k_seed};
};

TEST_F(RoomDialogsWindow, MutingBrookHidesHisLinesForAdaUntilSheUnmutesHim) {
    auto ada = in_room("ada", "secret-ada", 1, k_brook_line);
    ASSERT_TRUE(open_members(*ada));
    ASSERT_TRUE(ada->wait("Brook Mendel", 10s));
    // His member row, at the pane's side (his messages' heads read the same).
    std::optional<test::RigWidget> row;
    // Of the widgets with this name the one furthest right wins: with left edges at 300 and 900,
    // the second replaces the first. On a tie the earlier one stays.
    for (const auto& w : ada->log())
        if (w.label == "Brook Mendel" && w.role != "label" && (!row || w.x0 > row->x0)) row = w;
    ASSERT_TRUE(row) << "no member row for Brook";
    ASSERT_TRUE(hover(*ada, *row));
    ASSERT_TRUE(ada->wait("Mute", 5s)) << "no mute button on the hovered row";
    ASSERT_TRUE(ada->click("Mute"));
    ASSERT_TRUE(ada->wait_gone(k_brook_line, 5s)) << "a muted member's line still shows";
    EXPECT_TRUE(ada->wait(k_ada_line, 1s)) << "the own line went with it";
    ASSERT_TRUE(ada->wait("Unmute", 5s));
    // Read before the click on Unmute, so the count covers the muting alone: one click, one frame.
    const auto mutes = frames_of("MuteUser");
    ASSERT_EQ(mutes.size(), 1u);
    // Brook's account has id 2 in the seed, which the frame carries as db-2. The defaults make a
    // missing field fail the comparison instead of throwing.
    EXPECT_EQ(mutes[0].value("target", ""), "db-2");
    EXPECT_TRUE(mutes[0].value("muted", false));

    ASSERT_TRUE(ada->click("Unmute"));
    ASSERT_TRUE(ada->wait(k_brook_line, 5s)) << "unmuting does not bring the line back";
}

TEST_F(RoomDialogsWindow, AdaInvitesBrookByUserNameAndTheRoomAppearsForHim) {
    auto brook = signed_in("brook", "secret-brook");
    // General shows that Brook's list has loaded; without this wait an empty list would pass the
    // check that Lab is missing.
    ASSERT_TRUE(brook->wait("General", 10s));
    ASSERT_TRUE(brook->wait_gone("Lab", 1s)) << "Brook sees a room he is not in";
    // Lab has no messages in the seed, so the room's own name is the line waited for.
    auto ada = in_room("ada", "secret-ada", 3, "Lab");
    ASSERT_TRUE(ada->click("Invite"));
    ASSERT_TRUE(ada->wait_focus("invite-field", 5s));
    ASSERT_TRUE(ada->type("@brook"));
    ASSERT_TRUE(ada->press("Enter"));
    ASSERT_TRUE(ada->wait_gone("Name, @username or email", 5s)) << "the invite dialog stays open";
    ASSERT_TRUE(world.service->wait_request("POST", "/rooms/3/invite", 5s));
    // The notice goes after its time while the list may still be reloading:
    // it is waited for first, the room stays.
    EXPECT_TRUE(brook->wait("Ada Lovelace added you to Lab.", 10s));
    ASSERT_TRUE(brook->wait("Lab", 10s)) << "the room does not appear for the invited";
}

TEST_F(RoomDialogsWindow, ARenameShowsOnTheOtherSide) {
    auto ada = in_room("ada", "secret-ada", 1, k_brook_line);
    auto brook = in_room("brook", "secret-brook", 1, k_brook_line);
    ASSERT_TRUE(pick_option(*ada, "Rename room\xE2\x80\xA6"));
    ASSERT_TRUE(ada->click_id("rename-room-name"));
    // Ctrl+A selects what the field already holds so that typing replaces it; otherwise the
    // letters would be added to the old name.
    ASSERT_TRUE(ada->press("A ctrl"));
    ASSERT_TRUE(ada->type("Studio"));
    ASSERT_TRUE(ada->press("Enter"));
    ASSERT_TRUE(ada->wait_gone("New name for the room", 5s));
    ASSERT_TRUE(ada->wait("Studio", 10s));
    ASSERT_TRUE(brook->wait("Studio", 10s)) << "the new name does not reach the other side";
    EXPECT_TRUE(brook->wait_gone("General", 5s));
}

TEST_F(RoomDialogsWindow, ClearingTheHistoryEmptiesBothSidesWithItsNotice) {
    auto ada = in_room("ada", "secret-ada", 1, k_brook_line);
    auto brook = in_room("brook", "secret-brook", 1, k_brook_line);
    ASSERT_TRUE(pick_option(*ada, "Clear history\xE2\x80\xA6"));
    // The quotes are UTF-8 bytes written as hex escapes. C++ reads such an escape as far as hex
    // digits go: the G of General ends it, but a room name starting with a digit or A to F would
    // need the literal split before it.
    ASSERT_TRUE(ada->wait("Delete every message, pinned message, shared file and task list in \xE2\x80\x9CGeneral"
                          "\xE2\x80\x9D? The room and its members stay. This cannot be undone.",
                          5s));
    ASSERT_TRUE(ada->click("Clear history"));
    ASSERT_TRUE(ada->wait("History cleared.", 10s));
    ASSERT_TRUE(brook->wait("This room\xE2\x80\x99s history was cleared.", 10s));
    for (auto* c : {ada.get(), brook.get()}) {
        EXPECT_TRUE(c->wait_gone(k_brook_line, 5s));
        EXPECT_TRUE(c->wait_gone(k_ada_line, 5s));
    }
}

// Uses the Watercooler because Brook owns it: Ada owns the two other rooms, and an owner isn't
// offered this entry.
TEST_F(RoomDialogsWindow, LeavingForGoodAsksThenReturnsAdaToTheDashboard) {
    auto ada = in_room("ada", "secret-ada", 2, "Coffee is ready.");
    ASSERT_TRUE(pick_option(*ada, "Leave this room for good\xE2\x80\xA6"));
    ASSERT_TRUE(ada->wait("Leave \xE2\x80\x9CWatercooler\xE2\x80\x9D for good? You will need the password or a new "
                          "invite to come back.",
                          5s));
    ASSERT_TRUE(ada->wait("Leave room"));
    ASSERT_TRUE(ada->click("Leave permanently"));
    ASSERT_TRUE(ada->wait_screen("home", 10s));
    ASSERT_TRUE(world.service->wait_request("POST", "/rooms/2/leave", 5s));
    ASSERT_TRUE(ada->wait("You left the room.", 10s));
    EXPECT_TRUE(ada->wait_gone("Watercooler", 10s)) << "the room left for good stays in the list";
    // A room that must still be listed: without this check, a list that lost everything would pass
    // too.
    EXPECT_TRUE(ada->wait("General", 1s));
}

TEST_F(RoomDialogsWindow, TheOwnerOfARoomIsNotOfferedToLeaveIt) {
    auto ada = in_room("ada", "secret-ada", 1, k_brook_line);
    ASSERT_TRUE(ada->click("more"));
    // This entry shows that the menu is open, so the check for the missing leave entry isn't made
    // against a closed menu.
    ASSERT_TRUE(ada->wait("Delete room for everyone\xE2\x80\xA6", 5s));
    EXPECT_TRUE(ada->wait("Invite people", 1s));
    EXPECT_TRUE(ada->wait_gone("Leave this room for good\xE2\x80\xA6", 1s));
    ASSERT_TRUE(ada->press("Escape"));
    ASSERT_TRUE(ada->wait_gone("Delete room for everyone\xE2\x80\xA6", 5s));
}

TEST_F(RoomDialogsWindow, DeletingARoomForEveryoneAsksThenSendsBothSidesHome) {
    auto brook = in_room("brook", "secret-brook", 1, k_brook_line);
    auto ada = in_room("ada", "secret-ada", 1, k_brook_line);
    ASSERT_TRUE(pick_option(*ada, "Delete room for everyone\xE2\x80\xA6"));
    ASSERT_TRUE(ada->wait("Delete \xE2\x80\x9CGeneral\xE2\x80\x9D for everyone? Its messages and files will be "
                          "gone for good.",
                          5s));
    ASSERT_TRUE(ada->wait("Delete room"));
    ASSERT_TRUE(ada->click("Delete for everyone"));
    ASSERT_TRUE(world.service->wait_request("DELETE", "/admin/rooms/1", 5s));
    // The notice goes after its time: it is waited for before the lists.
    EXPECT_TRUE(brook->wait("This room was deleted.", 10s));
    for (auto* c : {ada.get(), brook.get()}) {
        EXPECT_TRUE(c->wait_screen("home", 10s)) << "a side stays in the deleted room";
        EXPECT_TRUE(c->wait_gone("General", 10s)) << "the deleted room stays listed";
    }
}

TEST_F(RoomDialogsWindow, TheCardsWriteActionOpensTheConversationWithTheComposerFocused) {
    auto ada = in_room("ada", "secret-ada", 1, k_brook_line);
    ASSERT_TRUE(open_members(*ada));
    ASSERT_TRUE(ada->wait("Brook Mendel", 10s));
    ASSERT_TRUE(ada->click("Brook Mendel"));
    ASSERT_TRUE(ada->wait("Message", 10s)) << "the card offers no write action";
    ASSERT_TRUE(ada->click("Message"));
    ASSERT_TRUE(ada->wait_gone("Message", 5s)) << "the card stays open";
    ASSERT_TRUE(ada->wait("Private message\xE2\x80\xA6", 10s)) << "the private conversation is not open";
    ASSERT_TRUE(ada->wait("Voice call", 5s));
    // Nothing has clicked the composer, and the typing below names no field: the text arrives only
    // if opening the conversation gave the composer the focus.
    ASSERT_TRUE(ada->wait_focus("composer-field", 5s)) << "the composer does not take the focus";
    ASSERT_TRUE(ada->type("Hello from the card"));
    ASSERT_TRUE(ada->press("Enter"));
    bool sent = false;
    // Polls, since the frame may reach the service some time after Enter. The wait for a text that
    // isn't expected on screen serves as a 50 ms pause, so 100 rounds give about 5 s; a hit ends
    // the loop without a further pause.
    for (int i = 0; i < 100 && !sent; ++i) {
        for (const auto& f : frames_of("PrivateChat"))
            sent |= f.value("to", "") == "db-2" && f.value("message", "") == "Hello from the card";
        if (!sent) ada->wait("~never~", 50ms);
    }
    EXPECT_TRUE(sent) << "the typed line did not go to Brook";
}

TEST_F(RoomDialogsWindow, AnAdministratorsKickAsksThenRemovesBrook) {
    auto brook = in_room("brook", "secret-brook", 1, k_brook_line);
    auto ada = in_room("ada", "secret-ada", 1, k_brook_line);
    ASSERT_TRUE(open_members(*ada));
    ASSERT_TRUE(ada->wait("Brook Mendel", 10s));
    ASSERT_TRUE(ada->click("Brook Mendel"));
    ASSERT_TRUE(ada->wait("Kick", 10s)) << "an administrator's card has no kick for someone present";
    ASSERT_TRUE(ada->click("Kick"));
    ASSERT_TRUE(ada->wait("Kick Brook Mendel from the room for 1 day?", 5s));
    // The question is on screen and unanswered here, so a kick request already recorded would mean
    // that the first click had acted by itself.
    for (const auto& r : world.service->requests()) EXPECT_NE(r.path, "/admin/kick") << "kicked before the answer";
    // The same label a second time: the first click raised the question, this one answers it.
    ASSERT_TRUE(ada->click("Kick"));
    ASSERT_TRUE(world.service->wait_request("POST", "/admin/kick", 5s));
    // Both notices come with the kick and last 4 s: they are waited for first.
    EXPECT_TRUE(brook->wait("You were kicked from the room.", 10s));
    ASSERT_TRUE(ada->wait("Removed from the room for a day.", 10s));
    ASSERT_TRUE(brook->wait_screen("home", 10s)) << "the kicked stays in the room";
    // The label reads online/total. With Brook gone, Ada is the one member left and is online, so
    // it comes to 1/1.
    EXPECT_TRUE(ada->wait("1/1", 10s)) << "the kicked is still counted among the members";
}

}  // namespace
}  // namespace tarnwick
