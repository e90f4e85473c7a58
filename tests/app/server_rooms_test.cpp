// Room reactions of the server-message dispatch: history pages (dropped,
// applied, merged after a reconnection, the unread line), room messages and
// their notifications, joining, typing indicators and their expiry, and the
// room list's changes.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using M = protocol::ServerMessage;
using test::AppHarness;
using test::SignedIn;
using test::ids_of;
using Strings = std::vector<std::string>;

// Plays server messages into a signed-in application and reads back what each one changed. A test
// puts the state in place by hand (the open view, the kept lines, the scroll flags), hands one
// message after another to the harness's server(), then checks the application's fields along with
// the notices, posted notifications, context commands and requests that came of them. The
// signed-in account is db-1, so a message from that id counts as the user's own. Reading sent()
// empties it, which is why some tests call it and ignore the result before the step they measure.
M::RoomHistory history(std::optional<std::int32_t> room, std::vector<std::string> ids, bool more = false) {
    M::RoomHistory h;
    h.room_id = room;
    for (auto& id : ids) h.messages.push_back(test::chat_entry(id));
    h.has_more = more;
    return h;
}

TEST(RoomHistoryPush, APageForAnotherRoomIsDropped) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::room_of(1);
    f.app.room_msgs = test::lines({"keep"});
    f.server(history(2, {"x"}, true));
    EXPECT_EQ(ids_of(f.app.room_msgs), Strings{"keep"});
    // The dropped page said it had more, so a false flag here shows that neither its lines nor its
    // paging state got through.
    EXPECT_FALSE(f.app.room_more);

    f.app.view = View::home();
    f.server(history(std::nullopt, {"y"}, true));  // no room id: the joined room's page
    EXPECT_EQ(ids_of(f.app.room_msgs), Strings{"y"});
    EXPECT_TRUE(f.app.room_more);
}

TEST(RoomHistoryPush, TheFirstPageResetsPagingAndPlacesTheUnreadLine) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::room_of(1);
    f.app.room_loading = true;
    f.app.older_anchor = std::pair{1.f, 1.f};
    // Four lines against a last read time of 09:01. m0 (09:00) is already read, m1 has no usable
    // time, m2 (09:05) is later but the user's own, so the line lands on m3 (09:06). The bad time
    // matters: compared as plain text, "not a time" would sort after the read time and take the
    // line at m1.
    auto h = history(1, {}, true);
    const char* times[] = {"2026-12-20T09:00:00+00:00", "not a time", "2026-12-20T09:05:00+00:00",
                           "2026-12-20T09:06:00+00:00"};
    for (int i = 0; i < 4; ++i) h.messages.push_back(test::chat_entry("m" + std::to_string(i), "db-2", times[i]));
    h.messages[2].sender_id = "db-1";  // own line: passed over
    h.last_read = "2026-12-20T09:01:00Z";
    f.server(h);
    ASSERT_TRUE(f.app.unread_line);
    EXPECT_EQ(f.app.unread_line->second, "m3");
    EXPECT_TRUE(f.app.room_more);
    EXPECT_FALSE(f.app.room_loading);
    EXPECT_FALSE(f.app.older_anchor);
    EXPECT_TRUE(f.app.jump_bottom);
    EXPECT_EQ(f.app.settle_frames, 3);
    // The count of lines below belongs to a view, so a first page sets both halves: the open room
    // and zero.
    EXPECT_EQ(f.app.below, (std::pair{View::room_of(1), 0u}));
}

TEST(RoomHistoryPush, AfterAReconnectionAnOverlappingPageMergesIntoTheKeptList) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::room_of(1);
    // This mark is what allows a merge. It names the room to be opened again after the
    // reconnection, and the page that arrives for it uses it up, so the second half of the test
    // has to set it anew.
    f.app.open_after_join = View::room_of(1);
    f.app.room_msgs = test::lines({"a", "b"});
    f.app.room_more = true;
    f.app.autoscroll = f.app.at_bottom = false;
    f.server(history(1, {"b", "c"}, false));
    EXPECT_EQ(ids_of(f.app.room_msgs), (Strings{"a", "b", "c"}));
    // lines() uses the id as the text, while the entries of history() read "text of" and the id.
    // The text therefore tells which copy of b survived.
    EXPECT_EQ(f.app.room_msgs[1].text, "text of b") << "the shared line is the page's";
    // The page said there was no more, but the kept list reaches further back than the page does:
    // it starts at a, the page at b.
    EXPECT_TRUE(f.app.room_more) << "a merge keeps the paging flag";
    EXPECT_FALSE(f.app.jump_bottom) << "scrolled up: stays in place";
    EXPECT_FALSE(f.app.open_after_join);

    f.app.open_after_join = View::room_of(1);
    f.app.at_bottom = true;
    // x is in none of the kept lines a, b and c, so nothing ties the page to the list, and joining
    // them could hide a gap between the two.
    f.server(history(1, {"x"}, false));
    EXPECT_EQ(ids_of(f.app.room_msgs), Strings{"x"}) << "no overlap: the page replaces the list";
}

// A note needs all of this at once: a room on screen, a window that is unfocused or hidden, and a
// sender who is neither the user nor muted. Each row that expects no note breaks one of these
// conditions. The line itself is stored in all six rows, even from a muted sender or on the home
// screen.
TEST(RoomMessages, StoredOnceWithSenderAndNotifiedOnlyWhenNotLooking) {
    struct Case {
        const char* what;
        View view;
        std::string sender;
        bool focused;
        // Outweighs focus: the tray row has both flags set and still expects its note.
        bool hidden;
        bool muted;
        Strings notes;
    };
    const std::vector<Case> cases = {
        {"another's message, window away", View::room_of(1), "db-2", false, false, false, {"General | Brook: hi"}},
        {"hidden to the tray", View::room_of(1), "db-2", true, true, false, {"General | Brook: hi"}},
        {"looking at the window", View::room_of(1), "db-2", true, false, false, {}},
        {"own message", View::room_of(1), "db-1", false, false, false, {}},
        {"muted sender", View::room_of(1), "db-2", false, false, true, {}},
        {"home screen", View::home(), "db-2", false, false, false, {}},
    };
    for (const auto& c : cases) {
        AppHarness f{SignedIn::ada};
        f.app.view = c.view;
        f.ctx.has_focus = c.focused;
        f.app.hidden = c.hidden;
        if (c.muted) f.app.muted.insert(c.sender);
        protocol::RoomInfo general;
        general.id = 1;
        general.name = "General";
        f.app.rooms = {general};
        f.app.room_users = {protocol::UserData{"db-2", "Brook", "member", {}, {}, {}}};
        // Runs out five seconds from now and the clock stands still in this test, so if the entry
        // is gone afterwards the message removed it, not its expiry.
        f.app.room_typers.push_back(Typer{c.sender, "x", f.ctx.instant + 5s});
        f.server(M::UserChat{c.sender, "m-9", "hi", std::nullopt});
        EXPECT_EQ(f.posted(), c.notes) << c.what;
        ASSERT_EQ(f.app.room_msgs.size(), 1u) << c.what;
        const Msg& m = f.app.room_msgs[0];
        EXPECT_EQ(m.id, "m-9");
        EXPECT_EQ(m.sender_id, c.sender);
        EXPECT_EQ(m.mine, c.sender == "db-1") << c.what;
        EXPECT_FALSE(m.ts.empty());
        EXPECT_TRUE(f.app.room_typers.empty()) << c.what << ": a message ends its sender's typing";
        // The request for attention goes with the note: one when a note is posted, none otherwise.
        EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "attention"), c.notes.empty() ? 0 : 1);
    }
}

// Spaces alone count as no text for the notification, which then speaks of the attachment. The
// stored line keeps the three spaces as they came.
TEST(RoomMessages, BlankFileMessageNotifiesAsAttachmentButKeepsItsText) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::room_of(1);
    f.ctx.has_focus = false;
    protocol::FileRef file;
    file.filename = "a.png";
    f.server(M::UserFile{"db-2", "m-1", {file}, "   ", std::nullopt});
    EXPECT_EQ(f.posted(), Strings{"Room 1 | db-2: Sent an attachment"}) << "unknown sender and room: their ids";
    EXPECT_EQ(f.app.room_msgs.at(0).text, "   ");
    EXPECT_EQ(f.app.room_msgs.at(0).files.size(), 1u);
}

TEST(RoomMessages, ScrolledUpCountsBelowPerConversation) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::room_of(1);
    f.app.autoscroll = f.app.at_bottom = false;
    for (int i = 0; i < 3; ++i) f.server(M::UserChat{"db-2", "m" + std::to_string(i), "x", std::nullopt});
    EXPECT_EQ(f.app.below, (std::pair{View::room_of(1), 3u}));
    EXPECT_FALSE(f.app.jump_bottom);
    // Changing the view leaves the old count of 3 paired with room 1. The next line finds another
    // view in the pair and starts again, giving 1 for room 2 and not 4.
    f.app.view = View::room_of(2);
    f.server(M::UserChat{"db-2", "n", "x", std::nullopt});
    EXPECT_EQ(f.app.below, (std::pair{View::room_of(2), 1u}));
    f.server(M::UserChat{"db-1", "own", "x", std::nullopt});
    EXPECT_TRUE(f.app.jump_bottom) << "the user's own message always scrolls";
}

// join_room shows the room at once and leaves the join pending until the server answers. A
// confirmation for another room is still recorded as the joined room, because that is where the
// server has put the user, but it does not move the view away from the room being waited for.
TEST(Joining, ConfirmationsAndRefusals) {
    AppHarness f{SignedIn::ada};
    f.app.join_room(9, std::nullopt);
    // Takes the join's own requests out of the way, so the check below sees just the reload of the
    // room list.
    f.sent();
    f.server(M::RoomJoinSuccess{7, false});  // stale: another join is pending
    EXPECT_EQ(f.app.joined_room, 7);
    EXPECT_EQ(f.app.view, View::room_of(9));
    EXPECT_EQ(f.sent(), Strings{"Rest:Rooms"}) << "unknown room: the list is reloaded";

    f.server(M::RoomJoinSuccess{9, false});
    EXPECT_EQ(f.app.joined_room, 9);
    EXPECT_FALSE(f.app.joining_room);
    EXPECT_TRUE(f.app.jump_bottom);

    f.app.join_room(5, std::nullopt);
    // The refusal carries a text and no room id. It is taken as the answer to the pending join of
    // room 5, and the view falls back to home.
    f.server(M::RoomJoinError{"Wrong password."});
    EXPECT_EQ(f.notice(), "Could not join room: Wrong password. (error)");
    EXPECT_TRUE(f.app.view.is_home());
}

TEST(Joining, KickedLeftAndDeleted) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::room_of(1);
    f.app.joined_room = 1;
    // A reason of spaces alone counts as none, and the standard sentence is shown in its place.
    f.server(M::Kicked{"  "});
    EXPECT_EQ(f.notice(), "You were kicked from the room. (error)");
    EXPECT_TRUE(f.app.view.is_home());
    EXPECT_FALSE(f.app.joined_room);

    f.app.view = View::room_of(1);
    f.app.joining_room = 2;
    f.app.room_msgs = test::lines({"a"});
    // While a join of room 2 is pending, leaving is part of changing rooms, and going home here
    // would close the room the user is on the way to. With nothing pending, the same message
    // empties the list and goes home.
    f.server(M::RoomLeft{});
    EXPECT_EQ(f.app.room_msgs.size(), 1u) << "a join is pending: the view stays";
    f.app.joining_room.reset();
    f.server(M::RoomLeft{});
    EXPECT_TRUE(f.app.view.is_home());
    EXPECT_TRUE(f.app.room_msgs.empty());

    f.app.view = View::room_of(3);
    f.server(M::RoomDeleted{3});
    EXPECT_EQ(f.notice(), "This room was deleted. (error)");
    EXPECT_TRUE(f.app.view.is_home());
}

TEST(Typing, IndicatorsAreStoredRenewedAndExpire) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::room_of(1);
    f.server(M::Typing{"db-1", "Ada", 1});
    EXPECT_TRUE(f.app.room_typers.empty());
    EXPECT_TRUE(f.ctx.commands.empty()) << "own typing asks for no repaint";

    f.server(M::Typing{"db-2", "Brook", 1});
    // Not stored, since room 2 is not on screen, yet it asks for a repaint like the other two.
    // That is why three repaints are expected but one room entry.
    f.server(M::Typing{"db-3", "Cyrus", 2});  // a room that is not open
    f.server(M::Typing{"db-4", "Dora", std::nullopt});
    EXPECT_EQ(f.ctx.commands, (Strings{"repaint-after:5000", "repaint-after:5000", "repaint-after:5000"}));
    ASSERT_EQ(f.app.room_typers.size(), 1u);
    ASSERT_EQ(f.app.pm_typers.count("db-4"), 1u);

    f.ctx.instant += 3s;
    // The same sender again moves the expiry and adds no second entry. The name from the first
    // signal stays.
    f.server(M::Typing{"db-2", "Renamed", 1});
    ASSERT_EQ(f.app.room_typers.size(), 1u);
    EXPECT_EQ(f.app.room_typers[0].name, "Brook");

    f.ctx.instant += 3s;  // 6 s after the first signals, 3 s after the renewal
    f.app.expire_typers(f.ctx.instant);
    EXPECT_EQ(f.app.room_typers.size(), 1u);
    EXPECT_TRUE(f.app.pm_typers.empty());
    // Now 8 s after the first signals and exactly 5 s after the renewal: an entry is already gone
    // at the very moment it runs out, not just after it.
    f.ctx.instant += 2s;
    f.app.expire_typers(f.ctx.instant);
    EXPECT_TRUE(f.app.room_typers.empty());
}

TEST(RoomList, ActivityClearingAndReads) {
    AppHarness f{SignedIn::ada};
    protocol::RoomInfo a, b;
    a.id = 1;
    a.name = "a";
    a.created_at = "2025-01-01T00:00:00+00:00";
    b.id = 2;
    b.name = "b";
    b.created_at = "2025-02-01T00:00:00+00:00";
    // Newest first by creation. Activity lifts room 1 to the top, and clearing it takes that away
    // again, so b, created a month later, leads once more.
    f.app.rooms = {b, a};
    f.server(M::RoomActivity{1});
    EXPECT_EQ(f.app.rooms[0].id, 1);
    EXPECT_TRUE(f.app.rooms[0].unread);
    // A room missing from the list still gets its notification, under its id.
    f.server(M::RoomActivity{42});
    EXPECT_EQ(f.posted(), (Strings{"a | New message", "Room 42 | New message"}));

    f.server(M::RoomCleared{1});  // not open: no notice, sorts by creation again
    EXPECT_EQ(f.app.rooms[0].id, 2);
    EXPECT_EQ(f.notice(), "");

    f.app.view = View::room_of(2);
    f.app.room_msgs = test::lines({"x"});
    f.app.clearing_room = 2;
    f.sent();
    f.server(M::RoomCleared{2});
    EXPECT_TRUE(f.app.room_msgs.empty());
    EXPECT_EQ(f.notice(), "History cleared.");
    EXPECT_EQ(f.sent(), Strings{"Rest:TaskLists:2"});

    // Index 0 is room 2 here, because clearing room 1 put b back on top.
    f.app.rooms[0].unread = true;
    f.server(M::RoomRead{2});
    EXPECT_FALSE(f.app.rooms[0].unread);
}

// Two lines share the id a to show that an edit stops at the first match. A deleted line keeps its
// place in the list and loses just its text, and an unknown id changes nothing.
TEST(RoomMessages, ChangesApplyToTheFirstMatchingLineOnly) {
    AppHarness f{SignedIn::ada};
    f.app.room_msgs = test::lines({"a", "a", "b"});
    f.server(M::MessageEdited{"a", "changed"});
    f.server(M::MessageDeleted{"b"});
    f.server(M::MessageEdited{"zz", "nothing"});
    EXPECT_EQ(f.app.room_msgs[0].text, "changed");
    EXPECT_TRUE(f.app.room_msgs[0].edited);
    EXPECT_EQ(f.app.room_msgs[1].text, "a");
    EXPECT_TRUE(f.app.room_msgs[2].deleted);
    EXPECT_EQ(f.app.room_msgs[2].text, "");
}

TEST(Presence, UsersJoinOnceAndLeave) {
    AppHarness f{SignedIn::ada};
    f.server(M::Users{{protocol::UserData{"db-2", "Brook", "", {}, {}, {}}}});
    // An id already present is not added twice, and the name held first stays. Once the user has
    // left, who() falls back to the bare id.
    f.server(M::UserJoined{protocol::UserData{"db-2", "Other name", "", {}, {}, {}}});
    f.server(M::UserJoined{protocol::UserData{"db-3", "Cyrus", "", {}, {}, {}}});
    ASSERT_EQ(f.app.room_users.size(), 2u);
    EXPECT_EQ(f.app.room_users[0].name, "Brook");
    f.server(M::UserLeft{"db-2"});
    EXPECT_EQ(f.app.who("db-2"), (std::pair<std::string, std::string>{"db-2", ""}));
    f.server(M::Connected{"db-77"});
    EXPECT_EQ(f.app.my_id, "db-77");
}

}  // namespace
}  // namespace tarnwick::app
