// Opening rooms and private conversations: which case a room entry takes,
// what a join resets and sends, the first and later opening of a private
// conversation, partner entries, the unread line and the read mark.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace tarnwick::app {
namespace {

using test::AppHarness;
using test::SignedIn;
using Strings = std::vector<std::string>;

// A password of std::nullopt means the room data does not say whether one is set, which is a
// different case from false. The name is built from the id, so room 4 is "Room4", the text the
// invite-only notice quotes.
protocol::RoomInfo room(std::int32_t id, bool is_private, bool member, std::optional<bool> password) {
    protocol::RoomInfo r;
    r.id = id;
    r.name = "Room" + std::to_string(id);
    r.is_private = is_private;
    r.is_member = member;
    r.has_password = password;
    return r;
}

// Each case gets its own harness, so no state carries over from one kind of room to the next.
// Expected commands are compared as an ordered list, so a changed order fails as well as a missing
// command.
TEST(OpenRoom, EachKindOfRoomTakesItsCase) {
    struct Case {
        const char* what;
        protocol::RoomInfo room;
        Strings sent;
        std::optional<std::int32_t> password_room;
        std::string notice;
    };
    const Strings join = {"Ws:JoinRoom:4", "Rest:RoomMembers:4", "Rest:RoomPins:4", "Rest:TaskLists:4"};
    const std::vector<Case> cases = {
        {"public", room(4, false, false, std::nullopt), join, std::nullopt, ""},
        {"private, member", room(4, true, true, true), join, std::nullopt, ""},
        {"private with password", room(4, true, false, true), {}, 4, ""},
        {"private, password unknown", room(4, true, false, std::nullopt), {}, 4, ""},
        {"invite-only", room(4, true, false, false), {}, std::nullopt,
         "“Room4” is invite-only. Ask one of its members to invite you."},
    };
    for (const auto& c : cases) {
        AppHarness f{SignedIn::ada};
        // The field starts with text so that the check below can tell clearing from never having
        // been set. Only the cases that ask for a password require it to be emptied.
        f.app.room_password = "typed";
        f.app.open_room(c.room);
        EXPECT_EQ(f.sent(), c.sent) << c.what;
        EXPECT_EQ(f.app.password_room, c.password_room) << c.what;
        if (c.password_room) {
            EXPECT_EQ(f.app.room_password, "") << c.what;
        }
        EXPECT_EQ(f.app.pending_notice ? f.app.pending_notice->text : "", c.notice) << c.what;
        if (!c.notice.empty()) {
            EXPECT_TRUE(f.app.pending_notice->error);
        }
    }
}

TEST(OpenRoom, TheJoinedRoomOnlyComesBackIntoView) {
    AppHarness f{SignedIn::ada};
    // Having room 4 as the joined room is what keeps open_room from joining again. A second join
    // would empty the loaded lines, so the one line that survives shows that join_room was not
    // taken.
    f.app.joined_room = 4;
    f.app.room_msgs = test::lines({"a"});
    f.app.open_room(room(4, false, false, std::nullopt));
    EXPECT_EQ(f.app.view, View::room_of(4));
    EXPECT_TRUE(f.sent().empty());
    EXPECT_EQ(f.app.room_msgs.size(), 1u);
}

TEST(JoinRoom, ResetsTheRoomViewAndWaitsForTheConfirmation) {
    AppHarness f{SignedIn::ada};
    f.app.room_msgs = test::lines({"a"});
    f.app.composer_text = "draft";
    // Every field that the join must reset is first given a value other than its default,
    // otherwise the checks after the join would pass without any reset.
    f.app.room_more = f.app.room_loading = true;
    f.app.older_anchor = std::pair{1.f, 2.f};
    f.app.room_typers.push_back(Typer{"db-2", "B", {}});
    protocol::RoomInfo fresh = room(4, false, false, std::nullopt);
    fresh.is_new = true;
    f.app.rooms = {fresh};
    f.app.join_room(4, std::string("pw"));
    EXPECT_TRUE(f.app.room_msgs.empty());
    EXPECT_EQ(f.app.composer_text, "");
    EXPECT_FALSE(f.app.room_more || f.app.room_loading);
    EXPECT_FALSE(f.app.older_anchor);
    EXPECT_TRUE(f.app.room_typers.empty());
    EXPECT_FALSE(f.app.rooms[0].is_new);
    // The id stays in joining_room until the service confirms, and joined_room remains empty. The
    // view moves to the room at once, so being in view does not mean being joined.
    EXPECT_EQ(f.app.joining_room, 4);
    EXPECT_FALSE(f.app.joined_room);
    EXPECT_EQ(f.app.view, View::room_of(4));
    // The raw commands are read here because the short text form, such as "Ws:JoinRoom:4", does
    // not show the password. The join must come first in the queue, since only cmds[0] is
    // examined.
    auto cmds = f.net.sent();
    ASSERT_FALSE(cmds.empty());
    auto* ws = std::get_if<net::NetCommand::Ws>(&cmds[0].kind);
    ASSERT_TRUE(ws);
    EXPECT_EQ(ws->message.get_if<protocol::ClientMessage::JoinRoom>()->password, "pw");
}

TEST(JoinRoom, APrivateRoomNotYetJoinedIsAskedForItsListsOnlyOnceJoined) {
    AppHarness f{SignedIn::ada};
    // The private room is known only from search hits, and the user is not a member. That is how
    // join_room can tell that the members, pins and task lists have to wait.
    f.app.room_hits = {"att", {room(9, true, false, true)}};
    f.app.join_room(9, std::string("pw"));
    EXPECT_EQ(f.sent(), (Strings{"Ws:JoinRoom:9"})) << "a refusal of these would hide the join's own error";
    f.server(protocol::ServerMessage::RoomJoinSuccess{9, true});
    // Reading the sent commands also empties them, so this list holds only what the confirmation
    // caused. The three lists held back by the join follow the reload of the rooms.
    EXPECT_EQ(f.sent(), (Strings{"Rest:Rooms", "Rest:RoomMembers:9", "Rest:RoomPins:9", "Rest:TaskLists:9"}));
    EXPECT_EQ(f.app.view, View::room_of(9));

    // Rooms already readable are asked at once and not again.
    f.app.join_room(4, std::nullopt);
    EXPECT_EQ(f.sent(), (Strings{"Ws:JoinRoom:4", "Rest:RoomMembers:4", "Rest:RoomPins:4", "Rest:TaskLists:4"}));
    f.server(protocol::ServerMessage::RoomJoinSuccess{4, false});
    EXPECT_EQ(f.sent(), (Strings{"Rest:Rooms"})) << "the list is reloaded, nothing asked twice";
}

TEST(OpenPm, FirstOpeningAsksForHistoryLaterOnesOnlyMarkRead) {
    AppHarness f{SignedIn::ada};
    f.app.joined_room = 3;
    Contact c;
    c.peer_id = "db-2";
    c.unread = 2;
    f.app.contacts = {c};
    f.app.open_pm("db-2");
    // Leaving room 3 comes first, then the read mark, then the history request, which goes out
    // because no lines are held for db-2.
    EXPECT_EQ(f.sent(), (Strings{"Ws:LeaveRoom", "Ws:MarkPrivateRead:db-2", "Ws:GetPrivateHistory:db-2"}));
    EXPECT_FALSE(f.app.joined_room);
    EXPECT_EQ(f.app.view, View::pm_of("db-2"));
    // The contact's counter drops to zero as soon as the conversation opens, so its value of 2 has
    // to move to unread_on_open. Without that copy the unread line could not be placed once
    // history arrives.
    EXPECT_EQ(f.app.contacts[0].unread, 0u);
    EXPECT_EQ(f.app.unread_on_open, 2u) << "no history yet: the count waits";
    EXPECT_TRUE(f.app.stick_bottom);

    f.app.pm_msgs["db-2"] = test::lines({"a"});
    f.app.open_pm("db-2");
    // The read mark is sent again although the contact's count is already 0, so open_pm does not
    // depend on that count. No room is joined any more and a line is loaded, so neither LeaveRoom
    // nor the history request is repeated.
    EXPECT_EQ(f.sent(), (Strings{"Ws:MarkPrivateRead:db-2"}));
    EXPECT_FALSE(f.app.stick_bottom);
    EXPECT_EQ(f.app.settle_frames, 3);
}

TEST(ContactEntry, AccountsAskForTheirProfileGuestsDoNot) {
    AppHarness f{SignedIn::ada};
    // Looking up an unknown id creates the entry, with a placeholder name that depends on the kind
    // of id.
    EXPECT_EQ(f.app.contact_mut("db-12").name, "Loading...");
    EXPECT_EQ(f.app.contact_mut("guest-abc").name, "Guest");
    // The call returns a reference to the stored entry, so this assignment must still be visible
    // at the next lookup.
    f.app.contact_mut("db-12").name = "Dora";
    EXPECT_EQ(f.app.contact_mut("db-12").name, "Dora");
    EXPECT_EQ(f.app.contacts.size(), 2u);
    // Three lookups of db-12 lead to one profile request, made when the entry was created, and it
    // carries only the number after "db-".
    EXPECT_EQ(f.sent(), (Strings{"Rest:UserProfile:12"}));
}

TEST(UnreadLine, GoesBeforeTheFirstUnreadPartnerMessage) {
    struct Case {
        const char* what;
        int partner_lines;
        std::uint32_t unread;
        std::optional<std::string> before;  // none: not placed, the count waits
    };
    // With partner lines p0 to p9 and 3 unread, the first unread one is 10 - 3 = 7, hence p7. With
    // 2 lines and 3 unread the subtraction would go below zero, so the line stops at the oldest
    // one, p0.
    const std::vector<Case> cases = {
        {"3 of 10", 10, 3, "p7"},
        {"more unread than loaded", 2, 3, "p0"},
        {"no history yet", 0, 3, std::nullopt},
        {"nothing unread", 4, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        AppHarness f{SignedIn::ada};
        auto& list = f.app.pm_msgs["db-2"];
        // Every round adds a partner line, an own line and a call log. Counting 3 back over all of
        // them would end at p9 instead of p7, so the mix shows that only partner lines count.
        for (int i = 0; i < c.partner_lines; ++i) {
            list.push_back(test::line("p" + std::to_string(i)));
            Msg own = test::line("own" + std::to_string(i));
            own.mine = true;
            list.push_back(own);  // own lines and call logs never carry the line
            Msg call = test::line("call" + std::to_string(i));
            call.call_log = true;
            list.push_back(call);
        }
        f.app.unread_on_open = c.unread;
        f.app.place_pm_line("db-2");
        if (c.before) {
            ASSERT_TRUE(f.app.unread_line) << c.what;
            EXPECT_EQ(f.app.unread_line->second, *c.before) << c.what;
            EXPECT_EQ(f.app.unread_line->first, View::pm_of("db-2"));
            EXPECT_TRUE(f.app.unread_line_set);
            // Placing the line uses up the count, so a later placement does not start again from
            // the same number.
            EXPECT_EQ(f.app.unread_on_open, 0u);
        } else {
            EXPECT_FALSE(f.app.unread_line) << c.what;
            EXPECT_EQ(f.app.unread_on_open, c.unread) << c.what;
        }
    }
}

TEST(ReconcileOpenPm, MarksOnlyAnOpenConversationWithUnread) {
    AppHarness f{SignedIn::ada};
    Contact c;
    c.peer_id = "db-2";
    c.unread = 1;
    f.app.contacts = {c};
    // The unread count is 1 but a room is in view, so nothing may be marked as read.
    f.app.view = View::room_of(1);
    f.app.reconcile_open_pm();
    EXPECT_TRUE(f.sent().empty());
    f.app.view = View::pm_of("db-2");
    f.app.reconcile_open_pm();
    // The first call zeroes the count, which is why the second one in a row sends nothing.
    f.app.reconcile_open_pm();
    EXPECT_EQ(f.sent(), (Strings{"Ws:MarkPrivateRead:db-2"}));
    EXPECT_EQ(f.app.contacts[0].unread, 0u);
}

}  // namespace
}  // namespace tarnwick::app
