// Pushed messages about contacts, presence, profiles, calls, task lists and
// the account, through the dispatch, against a scripted window and network.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using SM = protocol::ServerMessage;
using Strings = std::vector<std::string>;

// Deriving from the harness lets the tests use app, ctx and server() directly. The framework
// builds a new fixture for each test, but loops inside one test share it and must reset what they
// check.
struct Reactions : ::testing::Test, test::AppHarness {};

protocol::ContactRow row(std::int32_t user_id, std::string name, bool online = false) {
    protocol::ContactRow r;
    r.user_id = user_id;
    r.name = std::move(name);
    r.online = online;
    return r;
}

protocol::MemberInfo member(std::int32_t id, std::string name) {
    protocol::MemberInfo m;
    m.id = id;
    m.name = std::move(name);
    return m;
}

TEST_F(Reactions, ContactRequestAndAcceptanceReloadTheListWithNoticeAndNotification) {
    protocol::ContactPeer ada{1, "ada", "Ada Lovelace", std::nullopt};
    server(SM::ContactRequest{ada});
    EXPECT_EQ(sent(), Strings{"Rest:Contacts"});
    EXPECT_EQ(notice(), "Ada Lovelace (@ada) wants to add you as a contact.");
    server(SM::ContactAccepted{ada});
    // One request is expected again, not two: sent() hands over what has been sent since it was
    // last asked. The notifications, read once at the end, show both.
    EXPECT_EQ(sent(), Strings{"Rest:Contacts"});
    EXPECT_EQ(notice(), "Ada Lovelace accepted your contact request.");
    EXPECT_EQ(posted(), (Strings{"Ada Lovelace | wants to add you as a contact",
                                 "Ada Lovelace | accepted your contact request"}));
}

TEST_F(Reactions, RemovalsAndChangesOnlyReloadTheList) {
    server(SM::ContactRemoved{4});
    server(SM::ContactsChanged{});
    // Two pushes give two reloads; they are not folded into one.
    EXPECT_EQ(sent(), (Strings{"Rest:Contacts", "Rest:Contacts"}));
    EXPECT_FALSE(app.toast);
    EXPECT_TRUE(posted().empty());
}

TEST_F(Reactions, PresenceChangesTheFirstMatchingRowAndMemberOnly) {
    // Two rows share the id 5 to show that the search stops at the first match. The members are
    // searched separately, so their first match changes as well.
    app.contact_rows = {row(5, "first"), row(5, "second"), row(6, "other")};
    app.members = {member(5, "m1"), member(5, "m2")};
    server(SM::ContactPresence{5, true});
    EXPECT_TRUE(app.contact_rows[0].online);
    EXPECT_FALSE(app.contact_rows[1].online);
    EXPECT_FALSE(app.contact_rows[2].online);
    EXPECT_TRUE(app.members[0].online);
    EXPECT_FALSE(app.members[1].online);
    server(SM::ContactPresence{5, false});
    EXPECT_FALSE(app.contact_rows[0].online);
    // Presence is applied in place, without reloading the contacts.
    EXPECT_TRUE(sent().empty());
}

// One profile change over every list that can name the user.
struct ProfileCase {
    const char* what;
    std::string id;
    // An absent value means "not changed", so the old name or photo has to stay.
    std::optional<std::string> name, photo;
    // Expected name and photo of: the contact, the present user, the member,
    // the contact row, and the signed-in profile.
    Strings names, photos;
};

TEST_F(Reactions, ProfileChangesReachEveryListAndNeverClearAField) {
    // Contacts and present users are matched by the text id, members and contact rows by the
    // number in it: db-7 reaches the rows with 7. The guest g-7 shares that number but must not
    // touch them, so they keep "Old" and "o.png". The own id, db-1, changes the signed-in profile
    // alone.
    const ProfileCase cases[] = {
        {"name and photo", "db-7", "New", "n.png", {"New", "New", "New", "New", "Me"},
         {"n.png", "n.png", "n.png", "n.png", "me.png"}},
        {"photo only", "db-7", std::nullopt, "n.png", {"Old", "Old", "Old", "Old", "Me"},
         {"n.png", "n.png", "n.png", "n.png", "me.png"}},
        {"nothing", "db-7", std::nullopt, std::nullopt, {"Old", "Old", "Old", "Old", "Me"},
         {"o.png", "o.png", "o.png", "o.png", "me.png"}},
        {"own photo", "db-1", std::nullopt, "n.png", {"Old", "Old", "Old", "Old", "Me"},
         {"o.png", "o.png", "o.png", "o.png", "n.png"}},
        {"guest", "g-7", "New", "n.png", {"New", "New", "Old", "Old", "Me"},
         {"n.png", "n.png", "o.png", "o.png", "me.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool guest = c.id == "g-7";
        // In the guest case the contact and the present user take the guest's id, while the member
        // and the contact row below keep the number 7. That sets up the near match the last row is
        // about.
        std::string peer = guest ? "g-7" : "db-7";
        // All cases run on one fixture, so each list is rebuilt here; otherwise a name set by one
        // case would show up in the next.
        app.contacts = {Contact{peer, "Old", "", "o.png", "", "", 0}};
        protocol::UserData present;
        present.id = peer;
        present.name = "Old";
        present.photo_url = "o.png";
        app.room_users = {present};
        app.members = {member(7, "Old")};
        app.members[0].photo_url = "o.png";
        app.contact_rows = {row(7, "Old")};
        app.contact_rows[0].photo_url = "o.png";
        app.my_id = "db-1";
        app.me = protocol::UserInfo{};
        app.me->name = "Me";
        app.me->photo_url = "me.png";

        server(SM::UserProfileChanged{c.id, c.name, c.photo});
        EXPECT_EQ((Strings{app.contacts[0].name, app.room_users[0].name, app.members[0].name,
                           app.contact_rows[0].name, app.me->name}),
                  c.names);
        EXPECT_EQ((Strings{*app.contacts[0].photo, *app.room_users[0].photo_url, *app.members[0].photo_url,
                           *app.contact_rows[0].photo_url, *app.me->photo_url}),
                  c.photos);
    }
}

// In these tests a call out starts in phase 0 and a call in waits in phase 1. Acceptance moves the
// outgoing one to phase 2.
CallState call(std::string id, bool outgoing, std::uint8_t phase) {
    CallState c;
    c.call_id = std::move(id);
    c.outgoing = outgoing;
    c.phase = phase;
    return c;
}

TEST_F(Reactions, AcceptedOutgoingCallConnectsAndAsksForServersOnlyWhenTheCacheIsStale) {
    app.call = call("c-1", true, 0);
    server(SM::CallAccepted{"c-1"});
    ASSERT_TRUE(app.call);
    EXPECT_EQ(app.call->phase, 2);
    EXPECT_TRUE(app.call->accepted);
    EXPECT_EQ(sent(), Strings{"Rest:IceServers"});

    // The cached list is empty yet still counts as fresh: its age decides, not its content.
    app.ice_cache = std::pair{std::vector<call::IceServer>{}, ctx.now()};
    // The cache lasts 3000 seconds. At 2999 it is still used; one second more makes exactly 3000,
    // which already counts as stale and asks again.
    ctx.instant += 2999s;
    // The call is in phase 2 by now, and accepting it again still runs the check of the cache.
    server(SM::CallAccepted{"c-1"});
    EXPECT_TRUE(sent().empty());
    ctx.instant += 1s;
    server(SM::CallAccepted{"c-1"});
    EXPECT_EQ(sent(), Strings{"Rest:IceServers"});
}

// Each half fails one condition: first the id matches but the call is incoming, then the call is
// outgoing but the id is another.
TEST_F(Reactions, AcceptanceOfAnIncomingOrAnotherCallChangesNothing) {
    app.call = call("c-1", false, 1);
    server(SM::CallAccepted{"c-1"});
    EXPECT_EQ(app.call->phase, 1);
    app.call = call("c-1", true, 0);
    server(SM::CallAccepted{"c-2"});
    EXPECT_EQ(app.call->phase, 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Reactions, DeclinedBusyAndAnsweredElsewhereEndOnlyTheMatchingCall) {
    struct Case {
        SM::Kind kind;
        std::string toast;
    } cases[] = {
        {SM::CallRejected{"c-1"}, "The call was declined. (error)"},
        {SM::CallBusy{"c-1"}, "They are on another call. (error)"},
        {SM::CallAnsweredElsewhere{"c-1"}, ""},
    };
    for (auto& c : cases) {
        // The notice of the previous case would otherwise still be there and fail the check that a
        // push for another call shows none.
        app.toast.reset();
        app.call = call("c-1", true, 0);
        auto other = c.kind;
        // The visitor is compiled for every kind of message, including those without a call_id.
        // The requires test turns it into a no-op for them, and for the three kinds used here it
        // swaps in an id that matches no call.
        std::visit([](auto& k) { if constexpr (requires { k.call_id; }) k.call_id = "c-9"; }, other);
        server(other);
        EXPECT_TRUE(app.call);
        EXPECT_FALSE(app.toast);
        server(c.kind);
        EXPECT_FALSE(app.call);
        // With no notice on show this is an empty text, which is what being answered elsewhere
        // expects: the call ends silently.
        EXPECT_EQ(notice(), c.toast);
    }
    EXPECT_TRUE(sent().empty());  // the service already knows
}

TEST_F(Reactions, EndedCallShowsTheNoticeOfItsReasonWhenItApplies) {
    // For a hangup the phase picks the words: nothing in 0 or 1, a failed connection in 2, a plain
    // end in 3 or 4. A timeout is reported to the caller alone. An unknown reason shows nothing,
    // yet the call still ends.
    struct Case {
        std::string reason;
        bool outgoing;
        std::uint8_t phase;
        std::string toast;
    } cases[] = {
        {"hangup", true, 3, "Call ended."},
        {"hangup", false, 4, "Call ended."},
        {"hangup", true, 0, ""},
        {"hangup", false, 1, ""},
        {"hangup", true, 2, "The call could not connect. (error)"},
        {"hangup", false, 2, "The call could not connect. (error)"},
        {"timeout", true, 0, "No answer. (error)"},
        {"timeout", false, 1, ""},
        {"unavailable", false, 1, "That call is no longer available. (error)"},
        {"not_allowed", true, 0,
         "You can call people in your contacts, or who share a private room with you. (error)"},
        {"disconnected", true, 3, "The call dropped. (error)"},
        {"whatever", true, 3, ""},
    };
    for (const auto& c : cases) {
        // The phase is a one-byte number, and to_string makes it readable digits instead of a raw
        // character.
        SCOPED_TRACE(c.reason + " phase " + std::to_string(c.phase));
        app.toast.reset();
        app.call = call("c-1", c.outgoing, c.phase);
        server(SM::CallEnded{"c-1", c.reason});
        EXPECT_FALSE(app.call);
        EXPECT_EQ(notice(), c.toast);
    }
    // Even a call in progress stays when the ended one has a different id.
    app.call = call("c-1", true, 3);
    server(SM::CallEnded{"c-2", "hangup"});
    EXPECT_TRUE(app.call);
}

protocol::TaskList task_list(std::int32_t id, std::int32_t room, std::string title) {
    protocol::TaskList l;
    l.id = id;
    l.room_id = room;
    l.title = std::move(title);
    return l;
}

TEST_F(Reactions, TaskListChangesApplyOnlyToTheRoomWhoseListsAreLoaded) {
    // The room has to be set first, since changes and deletions are checked against it.
    app.tasks.reset_for(3);
    app.tasks.loaded(3, {task_list(1, 3, "Old")});
    // A list with a known id is replaced where it stands, and one with a new id goes to the end.
    // The one for room 4 is ignored, which leaves two.
    server(SM::TaskListChanged{3, task_list(1, 3, "Renamed")});
    server(SM::TaskListChanged{3, task_list(2, 3, "New")});
    server(SM::TaskListChanged{4, task_list(9, 4, "Elsewhere")});
    ASSERT_EQ(app.tasks.lists.size(), 2u);
    EXPECT_EQ(app.tasks.lists[0].title, "Renamed");
    EXPECT_EQ(app.tasks.lists[1].title, "New");
    // List 1 exists, but in room 3. The deletion names room 4, so a matching id is not enough.
    server(SM::TaskListDeleted{4, 1});
    EXPECT_EQ(app.tasks.lists.size(), 2u);
    server(SM::TaskListDeleted{3, 1});
    ASSERT_EQ(app.tasks.lists.size(), 1u);
    EXPECT_EQ(app.tasks.lists[0].id, 2);
}

TEST_F(Reactions, TaskCommentsReachALoadedTask) {
    app.tasks.reset_for(3);
    // An empty result still marks task 11 as loaded, so that the pushed comment has a list to
    // join.
    app.tasks.comments_loaded(11, {});
    protocol::TaskComment c;
    c.id = 5;
    c.item_id = 11;
    c.body = "done?";
    server(SM::TaskCommentAdded{3, c});
    ASSERT_EQ(app.tasks.comments[11].size(), 1u);
    // The numbers are the room, the task and the comment, in that order.
    server(SM::TaskCommentDeleted{3, 11, 5});
    EXPECT_TRUE(app.tasks.comments[11].empty());
}

TEST_F(Reactions, TaskNoticeNotifiesUnlessTheUserLooksAtThatRoom) {
    protocol::RoomInfo room;
    room.id = 3;
    room.name = "Garden";
    struct Case {
        const char* what;
        View view;
        bool hidden, focused;
        std::int32_t room;
        std::string posted;
    } cases[] = {
        {"looking", View::room_of(3), false, true, 3, ""},
        {"hidden", View::room_of(3), true, true, 3, "Garden | Water the peas"},
        {"unfocused", View::room_of(3), false, false, 3, "Garden | Water the peas"},
        {"other room", View::room_of(4), false, true, 3, "Garden | Water the peas"},
        {"unknown room", View::home(), false, true, 9, "Room 9 | Water the peas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A separate harness for each case keeps notifications and commands from piling up across
        // the table.
        test::AppHarness f;
        f.app.rooms = {room};
        f.app.view = c.view;
        f.app.hidden = c.hidden;
        f.ctx.has_focus = c.focused;
        f.server(SM::TaskNotice{c.room, "Water the peas"});
        auto posted = f.posted();
        bool attention = std::find(f.ctx.commands.begin(), f.ctx.commands.end(), "attention") != f.ctx.commands.end();
        EXPECT_EQ(posted, c.posted.empty() ? Strings{} : Strings{c.posted});
        // The call for attention goes together with the notification: either both happen or
        // neither.
        EXPECT_EQ(attention, !c.posted.empty());
    }
}

TEST_F(Reactions, DeletedAccountSignsOutAndSaysSo) {
    // The state of a signed-in user is filled in by hand, so that each check below sees a value
    // really being cleared.
    app.token = "secret";
    app.my_id = "db-1";
    app.me = protocol::UserInfo{};
    app.view = View::room_of(3);
    app.conn = ConnState::Connected;
    app.contact_rows = {row(2, "x")};
    server(SM::AccountDeleted{});
    EXPECT_FALSE(app.token);
    EXPECT_FALSE(app.me);
    EXPECT_TRUE(app.my_id.empty());
    EXPECT_TRUE(app.view.is_home());
    EXPECT_EQ(app.conn, ConnState::Offline);
    EXPECT_TRUE(app.contact_rows.empty());
    EXPECT_EQ(notice(), "This account was deleted. (error)");
    EXPECT_EQ(sent(), Strings{"Logout"});
}

TEST_F(Reactions, PongStampsTheConnectionAndUnknownKindsChangeNothing) {
    server(SM::Pong{});
    EXPECT_EQ(app.connected_at, ctx.now());
    // What the connection dot waits for, counted from the last answer, waits anew.
    EXPECT_EQ(ctx.commands, std::vector<std::string>{"sign-of-life"});
    // Emptied so that the last check covers the unknown message alone.
    ctx.commands.clear();
    auto before = app.connected_at;
    // The clock is moved on purpose: at an unchanged time, a wrongly renewed stamp would equal the
    // old one and go unnoticed.
    ctx.instant += 5s;
    server(SM::Other{});
    EXPECT_EQ(app.connected_at, before);
    EXPECT_FALSE(app.toast);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(ctx.commands.empty());
}

TEST_F(Reactions, ThemePushedByTheServiceIsAdoptedAndKept) {
    server(SM::ThemeChanged{"midnight"});
    EXPECT_EQ(app.theme, "midnight");
    // The theme is also written to the configuration, not just to the running app.
    EXPECT_EQ(app.config.theme, "midnight");
    // A name that is not a known theme is ignored, and the one adopted before stays.
    server(SM::ThemeChanged{"neon"});
    EXPECT_EQ(app.theme, "midnight");
    EXPECT_TRUE(sent().empty());  // not echoed back to the account
}

}  // namespace
}  // namespace tarnwick::app
