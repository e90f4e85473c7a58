// Who is present in a room: entering it lists the people there and tells
// them, leaving or being kicked tells them too, and members who are
// connected read as online.
#include "fixture.hpp"

namespace {

using namespace fixture;
using test_client::call;

std::vector<std::string> ids_of(const json& users) {
    std::vector<std::string> out;
    for (const auto& u : users) out.push_back(u.at("id").get<std::string>());
    std::sort(out.begin(), out.end());
    return out;
}

const json join_core{{"type", "JoinRoom"}, {"room_id", 2}, {"password", nullptr}};

TEST_F(ServiceTest, EnteringARoomListsThePeopleThereAndTellsThemLeavingTellsThemToo) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto cyrus = joined("cyrus");  // signed in, in no room
    ada->send(join_core);
    auto alone = ada->next_of("Users");
    ASSERT_TRUE(alone);
    EXPECT_EQ(ids_of((*alone)["users"]), (std::vector<std::string>{"db-1"}));

    brook->send(join_core);
    auto both = brook->next_of("Users");
    ASSERT_TRUE(both);
    EXPECT_EQ(ids_of((*both)["users"]), (std::vector<std::string>{"db-1", "db-2"}));
    auto arrived = ada->next_of("UserJoined");
    ASSERT_TRUE(arrived);
    EXPECT_EQ((*arrived)["user"]["id"], "db-2");

    brook->send({{"type", "LeaveRoom"}});
    ASSERT_TRUE(brook->next_of("RoomLeft"));
    auto left = ada->next_of("UserLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["id"], "db-2");
    // Nobody outside the room heard any of it.
    cyrus->send({{"type", "Ping"}});
    for (auto m = cyrus->next(); m && (*m)["type"] != "Pong"; m = cyrus->next())
        EXPECT_NE((*m)["type"], "UserLeft") << "someone outside the room heard who left it";
}

TEST_F(ServiceTest, AKickTakesTheUserOutOfTheRoomAndTheOthersHearOfIt) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    for (auto* ws : {ada.get(), brook.get()}) {
        ws->send(join_core);
        ASSERT_TRUE(ws->next_of("Users"));
    }
    ASSERT_TRUE(ada->next_of("UserJoined"));
    auto kicked = call(port, "POST", "/admin/kick", R"({"room_id": 2, "user_id": 2})",
                       {{"Authorization", "Bearer " + svc->sign_in("ada")}});
    ASSERT_EQ(kicked.status, 200u) << kicked.body;
    ASSERT_TRUE(brook->next_of("Kicked"));
    auto changed = ada->next_of("RoomMembersChanged");
    ASSERT_TRUE(changed);
    EXPECT_EQ((*changed)["room_id"], 2);
    auto left = ada->next_of("UserLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["id"], "db-2");
    brook->send({{"type", "Chat"}, {"message", "still here?"}, {"reply_to", nullptr}});
    auto refused = brook->next_of("SendRejected");
    ASSERT_TRUE(refused) << "the kicked connection still speaks in the room";
    EXPECT_EQ((*refused)["reason"], "not_in_room");
}

TEST_F(ServiceTest, MembersWithALiveConnectionReadAsOnline) {
    auto brook = joined("brook");
    const std::string bearer = "Bearer " + svc->sign_in("ada");
    auto members = call(port, "GET", "/rooms/2/members", "", {{"Authorization", bearer}}).body_json();
    ASSERT_TRUE(members.is_array());
    std::map<int, bool> online;
    for (const auto& m : members) online[m.at("id").get<int>()] = m.at("online").get<bool>();
    EXPECT_EQ(online, (std::map<int, bool>{{1, false}, {2, true}})) << "only Brook has a live connection";
    brook.reset();
    ASSERT_TRUE(svc->wait_connections(0, 3s));
    members = call(port, "GET", "/rooms/2/members", "", {{"Authorization", bearer}}).body_json();
    for (const auto& m : members) EXPECT_FALSE(m.at("online").get<bool>()) << m.dump();
}

// A client reloads the member list of the room it shows only when told that
// the members changed, so each way into or out of a room tells its members.
TEST_F(ServiceTest, EveryChangeOfARoomsMembersIsToldToItsMembers) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto cyrus = joined("cyrus");
    const std::string bearer = "Bearer " + svc->sign_in("ada");
    auto online_in = [&](int room) {
        std::map<int, bool> online;
        auto members = call(port, "GET", "/rooms/" + std::to_string(room) + "/members", "", {{"Authorization", bearer}});
        for (const auto& m : members.body_json()) online[m.at("id").get<int>()] = m.at("online").get<bool>();
        return online;
    };
    auto told = [](test_client::Ws& ws, int room) {
        auto changed = ws.next_of("RoomMembersChanged");
        return changed && (*changed)["room_id"] == room;
    };
    ASSERT_EQ(online_in(1), (std::map<int, bool>{{1, true}}));

    // Entering a public room for the first time makes a member of it.
    brook->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
    EXPECT_TRUE(told(*ada, 1)) << "the members already there keep a list without the newcomer";
    EXPECT_TRUE(told(*brook, 1)) << "the newcomer's own list may have been read before the entry";
    EXPECT_EQ(online_in(1), (std::map<int, bool>{{1, true}, {2, true}}));

    auto invited = call(port, "POST", "/rooms/2/invite", R"({"username": "cyrus"})", {{"Authorization", bearer}});
    ASSERT_EQ(invited.status, 200u) << invited.body;
    EXPECT_TRUE(told(*brook, 2)) << "an invitation is not told to the room's members";
    EXPECT_TRUE(told(*ada, 2));

    auto left = call(port, "POST", "/rooms/2/leave", "", {{"Authorization", "Bearer " + svc->sign_in("cyrus")}});
    ASSERT_EQ(left.status, 200u) << left.body;
    EXPECT_TRUE(told(*ada, 2)) << "leaving is not told to the members who stay";
    EXPECT_EQ(online_in(2), (std::map<int, bool>{{1, true}, {2, true}}));
}

}  // namespace
