// Unread summaries against the marks made while they were on their way: a
// summary clears only what the service knew of when it was asked.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace tarnwick::app {
namespace {

using E = net::NetEvent;
using M = protocol::ServerMessage;

protocol::RoomInfo room(std::int32_t id, std::string name) {
    protocol::RoomInfo r;
    r.id = id;
    r.name = std::move(name);
    return r;
}

Contact contact(std::string peer, std::string name) {
    Contact c;
    c.peer_id = std::move(peer);
    c.name = std::move(name);
    return c;
}

struct Unread : ::testing::Test, test::AppHarness {
    Unread() : AppHarness(test::SignedIn::ada) {
        app.rooms = {room(1, "One"), room(2, "Two")};
        app.contacts = {contact("db-2", "Brook"), contact("db-3", "Cyrus")};
    }
    void message_from(const std::string& peer) { app.incoming_pm(peer, "p-" + peer, "hello", {}, std::nullopt, std::nullopt, ctx); }
    void summary(std::uint64_t ask, std::vector<std::int32_t> rooms = {}, std::vector<std::string> dms = {}) {
        net.push(E{E::Unread{0, std::move(rooms), std::move(dms), ask}});
        app.handle_net(ctx);
    }
    std::uint32_t count(const std::string& peer) { return app.contact_mut(peer).unread; }
    bool room_unread(std::int32_t id) const {
        for (const auto& r : app.rooms)
            if (r.id == id) return r.unread;
        ADD_FAILURE() << "no room " << id;
        return false;
    }
};

TEST_F(Unread, ASummaryAskedBeforeAMessageLeavesItsMark) {
    app.ask_unread();
    ASSERT_EQ(app.unread_asks.asked, 1u);
    message_from("db-2");
    server(M::RoomActivity{1});
    app.ask_unread();
    message_from("db-3");
    server(M::RoomActivity{2});

    summary(1);  // taken before anything arrived
    EXPECT_EQ(count("db-2"), 1u);
    EXPECT_EQ(count("db-3"), 1u);
    EXPECT_TRUE(room_unread(1));
    EXPECT_TRUE(room_unread(2));
    EXPECT_EQ(app.unread_asks.applied, 1u);

    summary(2);  // knew of the first two, read elsewhere meanwhile
    EXPECT_EQ(count("db-2"), 0u);
    EXPECT_EQ(count("db-3"), 1u);
    EXPECT_FALSE(room_unread(1));
    EXPECT_TRUE(room_unread(2));

    app.ask_unread();
    summary(3, {2}, {"db-3"});
    EXPECT_EQ(count("db-3"), 1u) << "named: kept";
    EXPECT_TRUE(room_unread(2));
    app.ask_unread();
    summary(4);
    EXPECT_EQ(count("db-3"), 0u) << "once asked after it arrived, the summary decides";
    EXPECT_FALSE(room_unread(2));
    EXPECT_TRUE(app.unread_asks.peers.empty());
    EXPECT_TRUE(app.unread_asks.rooms.empty());
}

TEST_F(Unread, AnAnswerOvertakenByALaterOneStillLeavesNewerMarks) {
    app.ask_unread();
    app.ask_unread();
    message_from("db-2");
    summary(2);
    summary(1);
    EXPECT_EQ(count("db-2"), 1u);
    EXPECT_EQ(app.unread_asks.applied, 2u);
}

TEST_F(Unread, TheJoinedRoomIsNeverMarkedEvenWithActivityMeanwhile) {
    app.joined_room = 1;
    app.ask_unread();
    server(M::RoomActivity{1});
    summary(1, {1});
    EXPECT_FALSE(room_unread(1));
}

}  // namespace
}  // namespace tarnwick::app
