// The room header's rules: the options menu by the user's rights and the
// width, the member and task counts on the tools, and the private-message
// bell's entries.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "tasks/state.hpp"
#include "ui/conversation/pm_bell.hpp"
#include "ui/conversation/room_tools.hpp"

namespace tarnwick {
namespace {

using ui::chat::RoomEntry;
using E = RoomEntry;

TEST(RoomOptions, EntriesFollowTheRightsAndCompactMode) {
    struct Case {
        const char* what;
        ui::chat::RoomRights rights;
        bool compact;
        std::vector<E> entries;
    };
    // The rights are given by position: private, member, owner, may manage, may delete. They are
    // all bools, so a changed field order would still compile and give these rows another meaning.
    // Compact mode puts its three entries first, and NothingToChange appears only when the menu
    // would otherwise be empty. An owner is not offered LeaveForGood, and neither is someone who
    // has not joined.
    const Case cases[] = {
        {"public room, no rights", {false, true, false, false, false}, false, {E::NothingToChange}},
        {"public room, no rights, compact", {false, true, false, false, false}, true,
         {E::SearchHistory, E::SharedFiles, E::PinnedMessages}},
        {"private room, plain member", {true, true, false, false, false}, false, {E::InvitePeople, E::LeaveForGood}},
        {"private room the user owns", {true, true, true, true, true}, false,
         {E::InvitePeople, E::Rename, E::ClearHistory, E::DeleteRoom}},
        {"private room not joined", {true, false, false, false, false}, false, {E::InvitePeople}},
        {"public room, manager", {false, true, false, true, false}, false, {E::Rename, E::ClearHistory}},
        {"public room, administrator", {false, true, false, true, true}, true,
         {E::SearchHistory, E::SharedFiles, E::PinnedMessages, E::Rename, E::ClearHistory, E::DeleteRoom}},
        {"room unknown to the list", {}, false, {E::NothingToChange}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::chat::room_menu(c.rights, c.compact), c.entries) << c.what;
}

TEST(RoomOptions, TextsCountThePinsOnlyWhenThereAreSome) {
    EXPECT_EQ(ui::chat::room_entry_text(E::PinnedMessages, 0), "Pinned messages");
    // The count follows in brackets only above zero; with 0 pins the plain text stays.
    EXPECT_EQ(ui::chat::room_entry_text(E::PinnedMessages, 3), "Pinned messages (3)");
    EXPECT_EQ(ui::chat::room_entry_text(E::LeaveForGood, 0), "Leave this room for good\xE2\x80\xA6");
}

TEST(RoomOptions, RightsComeFromTheRoomRecordAndDefaultToAMemberWithNone) {
    test::AppHarness h{test::SignedIn::ada};
    protocol::RoomInfo r;
    r.id = 4;
    r.is_private = true;
    r.is_member = false;
    r.can_manage = true;
    // Room 4 is the only one on the list, so asking for room 9 below takes the path for an unknown
    // room.
    h.app.rooms = {r};
    const auto known = ui::chat::room_rights(h.app, 4);
    EXPECT_TRUE(known.is_private);
    EXPECT_FALSE(known.is_member);
    EXPECT_TRUE(known.can_manage);
    const auto unknown = ui::chat::room_rights(h.app, 9);
    // Membership is the one right that defaults to true. Without a record the user is taken as a
    // member who may change nothing.
    EXPECT_TRUE(unknown.is_member);
    EXPECT_FALSE(unknown.is_private || unknown.is_owner || unknown.can_manage || unknown.can_delete);
}

protocol::MemberInfo member(std::int32_t id, bool online) {
    protocol::MemberInfo m;
    m.id = id;
    m.name = "m" + std::to_string(id);
    m.online = online;
    return m;
}

TEST(RoomTools, MembersOnlineCountTheUserAndTheLargerListIsTheTotal) {
    test::AppHarness h{test::SignedIn::ada};
    // Only member 2 is marked online. Member 1 is the signed-in user, who is counted despite the
    // offline record, which makes 2.
    h.app.members = {member(1, false), member(2, true), member(3, false)};
    // Five blank records, because only the list's length matters: the total is the larger of 3
    // members and 5 room users.
    h.app.room_users.resize(5);
    const auto c = ui::chat::member_count(h.app);
    EXPECT_EQ(c.online, 2u) << "the signed-in user counts as online whatever the record says";
    EXPECT_EQ(c.total, 5u);
}

TEST(RoomTools, TasksCountDoneBlockedAndAllOverEveryList) {
    tasks::Tasks t;
    EXPECT_EQ(ui::chat::task_count(t).total, 0u);
    t.lists.resize(2);
    // Statuses other than done and blocked, here "open" and "later", count only towards the total.
    // Over both lists that gives 1 + 1 done, 1 blocked and 3 + 2 in all.
    for (const char* s : {"done", "open", "blocked"}) t.lists[0].items.push_back({.status = s});
    for (const char* s : {"done", "later"}) t.lists[1].items.push_back({.status = s});
    const auto c = ui::chat::task_count(t);
    EXPECT_EQ(c.done, 2u);
    EXPECT_EQ(c.blocked, 1u);
    EXPECT_EQ(c.total, 5u);
}

TEST(PmBell, UnreadFirstThenOpenedInTheContactsOrder) {
    test::AppHarness h{test::SignedIn::ada};
    auto contact = [](const char* id, const char* name, std::uint32_t unread) {
        app::Contact c;
        c.peer_id = id;
        c.name = name;
        c.unread = unread;
        return c;
    };
    h.app.contacts = {contact("db-2", "Brook", 0), contact("db-3", "Cleo", 4), contact("db-4", "Dev", 0),
                      contact("db-5", "Eve", 0)};
    // Cleo is not among the opened conversations, so her unread messages alone bring her into the
    // bell.
    h.app.pm_open = {"db-2", "db-4"};
    const auto entries = ui::chat::bell_entries(h.app);
    ASSERT_EQ(entries.size(), 3u) << "Eve has neither unread messages nor an open conversation";
    EXPECT_EQ(entries[0].peer, "db-3");
    EXPECT_TRUE(entries[0].unread);
    EXPECT_EQ(entries[1].peer, "db-2");
    EXPECT_EQ(entries[2].peer, "db-4");
    // The count is of conversations with something unread, not of messages: Cleo's 4 unread
    // messages make 1.
    EXPECT_EQ(ui::chat::bell_count(h.app), 1u);
    // pm_open still holds its two ids. The entries are made from the contacts, so an opened id
    // without a contact yields nothing.
    h.app.contacts.clear();
    EXPECT_TRUE(ui::chat::bell_entries(h.app).empty());
    EXPECT_EQ(ui::chat::bell_count(h.app), 0u);
}

}  // namespace
}  // namespace tarnwick
