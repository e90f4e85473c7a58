// Ways into a room over the live connection: a room's password is asked of
// everyone not yet a member, whatever the room's kind, and leaving a room
// over REST takes the account's connections out of it.
#include "fixture.hpp"

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;

using namespace std::chrono_literals;

namespace {

TEST_F(ServiceTest, ARoomsPasswordIsAskedOfEveryNewcomerPublicOrPrivate) {
    auto made = test_client::post_json(port, "/create-room",
                                       {{"name", "Open door"}, {"is_private", false}, {"password", "knock-knock"},
                                        {"max_capacity", 50}},
                                       {{"Authorization", "Bearer " + svc->sign_in("ada")}});
    ASSERT_EQ(made.status, 201u) << made.body;
    const int open_door = made.body_json().at("id");
    struct Case {
        const char* what;
        int room;
        json password;
        const char* refusal;  // none: the join succeeds
    };
    const Case cases[] = {
        {"public with a password, none sent", open_door, nullptr, "This room needs a password."},
        {"public with a password, a wrong one", open_door, "let-me-in", "Wrong password."},
        {"public with a password, the right one", open_door, "knock-knock", nullptr},
        {"public with a password, now a member", open_door, nullptr, nullptr},
        {"public without a password", 1, nullptr, nullptr},
        {"private with a password, none sent", 3, nullptr, "This room needs a password."},
        {"private with a password, the right one", 3, "open-sesame", nullptr},
        {"private without a password", 2, "anything", "This room is invite-only."},
    };
    auto brook = joined("brook");
    auto cyrus = joined("cyrus");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ws& who = c.room == 2 ? *cyrus : *brook;
        who.send({{"type", "JoinRoom"}, {"room_id", c.room}, {"password", c.password}});
        auto answer = who.next(10s);
        while (answer && answer->value("type", "") != "RoomJoinSuccess" && answer->value("type", "") != "RoomJoinError")
            answer = who.next(10s);
        ASSERT_TRUE(answer) << "no answer to the join";
        if (c.refusal) {
            EXPECT_EQ(*answer, (json{{"type", "RoomJoinError"}, {"reason", c.refusal}}));
        } else {
            EXPECT_EQ(answer->at("type"), "RoomJoinSuccess") << answer->dump();
        }
    }
}

TEST_F(ServiceTest, LeavingARoomOverRestTakesTheLiveConnectionsOutOfIt) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto brook_tab = joined("brook");
    for (Ws* ws : {ada.get(), brook.get(), brook_tab.get()}) {
        ws->send({{"type", "JoinRoom"}, {"room_id", 2}, {"password", nullptr}});
        ASSERT_TRUE(ws->next_of("Users"));
    }
    auto left = test_client::call(port, "POST", "/rooms/2/leave", "", {{"Authorization", "Bearer " + svc->sign_in("brook")}});
    ASSERT_EQ(left.status, 200u) << left.body;
    for (Ws* ws : {brook.get(), brook_tab.get()}) {
        ws->send({{"type", "Chat"}, {"message", "still here?"}, {"reply_to", nullptr}});
        EXPECT_EQ(ws->next_of("SendRejected", 10s), (json{{"type", "SendRejected"}, {"reason", "not_in_room"}}));
    }
    ASSERT_TRUE(svc->wait_connection([](const auto& c) { return c.user == "db-2" && !c.room; }, 10s));
    EXPECT_FALSE(svc->wait_connection([](const auto& c) { return c.user == "db-2" && c.room; }, 0ms))
        << "a connection of brook's is still in the room";
    ada->send({{"type", "Chat"}, {"message", "members only"}, {"reply_to", nullptr}});
    ASSERT_TRUE(ada->next_of("UserChat", 10s));
    brook->send({{"type", "Ping"}});
    for (auto m = brook->next(10s); m && m->value("type", "") != "Pong"; m = brook->next(10s))
        EXPECT_NE(m->value("type", ""), "UserChat") << "the room's lines still reach brook";
    svc->with_model([](local_service::Model& m) {
        for (const auto& l : m.room(2)->lines) EXPECT_NE(l.message, "still here?");
    });
}

}  // namespace
