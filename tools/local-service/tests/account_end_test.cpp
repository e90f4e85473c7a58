// A deleted account over real sockets: its open live connections hear why,
// then close, and say nothing more; its id is never given to a new account,
// which so cannot read the deleted one's lines.
#include "fixture.hpp"

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;

using namespace std::chrono_literals;

namespace {

// Reads up to the answer of a ping and gives the types that came before it.
std::vector<std::string> until_pong(Ws& ws) {
    // Relies on the service answering a connection's frames in order: whatever was sent to it
    // before the ping was handled arrives ahead of the Pong. This shows that a frame did not come
    // without waiting out a time limit.
    ws.send({{"type", "Ping"}});
    std::vector<std::string> seen;
    while (auto m = ws.next(10s)) {
        const std::string type = m->value("type", "");
        if (type == "Pong") return seen;
        seen.push_back(type);
    }
    // Reached when next gives no frame. ADD_FAILURE marks the test failed but does not stop it, so
    // the caller still gets the types seen so far.
    ADD_FAILURE() << "no Pong came";
    return seen;
}

TEST_F(ServiceTest, ADeletedAccountsConnectionsCloseAndAreHeardNoMore) {
    // The field as names the account that signs in to make the request; the account deleted is
    // brook, id 2, in both cases.
    struct Case {
        const char* how;
        std::string method, target, body;
        const char* as;
    };
    const Case cases[] = {
        {"by an administrator", "DELETE", "/admin/users/2", "", "ada"},
        {"by its owner", "DELETE", "/user/me", R"({"password":"secret-brook"})", "brook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case needs a fresh service and model, because the case before it has deleted
        // account 2. The port changes with the service and is used by the calls below.
        svc = std::make_unique<local_service::Service>(fixture::model());
        port = *svc->start(0);
        auto ada = joined("ada");
        auto brook = joined("brook");
        auto brook_phone = joined("brook");
        const std::string token = svc->sign_in(c.as);
        auto gone = test_client::call(port, c.method, c.target, c.body, {{"Authorization", "Bearer " + token}});
        ASSERT_EQ(gone.status, 204u) << gone.body;
        // The AccountDeleted frame is asserted for the administrator's deletion alone; the closing
        // of both connections is checked in either case.
        if (std::string(c.as) == "ada") {
            ASSERT_TRUE(brook->next_of("AccountDeleted", 10s));
        }
        // What the connections still send is not heard.
        brook->send({{"type", "PrivateChat"}, {"to", "db-1"}, {"message", "still here"}, {"id", "d-1-1"}, {"reply_to", nullptr}});
        brook_phone->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
        EXPECT_TRUE(brook->closed_within(10s)) << "the connection stayed open";
        EXPECT_TRUE(brook_phone->closed_within(10s)) << "the second connection stayed open";
        // Both of brook's connections have closed by now, so a relayed private message would stand
        // before ada's Pong.
        for (const auto& type : until_pong(*ada)) EXPECT_NE(type, "UserPrivateMessage");
        // The model is checked as well, since a message could be stored without being relayed.
        svc->with_model([](local_service::Model& m) {
            EXPECT_TRUE(m.private_messages.empty());
            EXPECT_FALSE(m.account(2));
        });
        // The one connection left is ada's.
        EXPECT_TRUE(svc->wait_connections(1, 10s)) << "the service still counts the gone account's connections";
    }
}

// Deletes the account with the highest id, the case where taking the highest remaining id plus one
// would go wrong: with 1 and 2 left, that gives 3 again. The expected id is 4.
TEST_F(ServiceTest, ANewAccountNeverGetsADeletedOnesIdNorItsLines) {
    svc->with_model([](local_service::Model& m) {
        // A stored line between accounts 1 and 3. If the new account were given id 3, this line
        // would show up in its conversations.
        m.private_messages.push_back({"p-ac", "2026-12-20T09:00:00Z", 1, 3, "Only for Cyrus", std::nullopt});
    });
    // Cyrus holds the highest id.
    auto gone = test_client::call(port, "DELETE", "/admin/users/3", "", {{"Authorization", "Bearer " + svc->sign_in("ada")}});
    ASSERT_EQ(gone.status, 204u) << gone.body;
    auto made = test_client::post_json(port, "/signup",
                                       {{"name", "Nell"}, {"username", "nell"}, {"email", "nell@example.test"},
                                        {"password", "quiet-pass-9"}, {"password_confirm", "quiet-pass-9"},
                                        {"accept_terms", "on"}});
    ASSERT_EQ(made.status, 200u) << made.body;
    // The email field of the login also takes a username, as here.
    auto login = test_client::post_json(port, "/login", {{"email", "nell"}, {"password", "quiet-pass-9"}});
    ASSERT_EQ(login.status, 200u);
    EXPECT_EQ(login.body_json()["user"]["id"], 4) << "the deleted account's id came back";

    auto nell = Ws::open(port, login.body_json()["token"].get<std::string>());
    ASSERT_TRUE(nell->next_of("Connected"));
    // The conversation list is asked for by Join, which is sent once Connected has arrived.
    nell->send({{"type", "Join"}});
    auto recent = nell->next_of("RecentConversations", 10s);
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->at("conversations"), json::array()) << "the new account sees the deleted one's conversations";
}

}  // namespace
