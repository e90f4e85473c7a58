// The test hand: scripted replies, pushes, dropped and stalled connections,
// restart on the same port, and the logs with their waits.
#include "fixture.hpp"

using fixture::json;
using fixture::ServiceTest;
using local_service::Scripted;
using test_client::call;
using test_client::post_json;
using test_client::Ws;
using namespace std::chrono_literals;

namespace {

const json ada_login = {{"email", "ada"}, {"password", "secret-ada"}};

// Replies wait in line by method and path. The two for /login are taken first to last and the
// third login reaches the real route. The one for /user/me is not used up by the logins in
// between.
TEST_F(ServiceTest, ScriptedRepliesTakeTheNextRequestsInOrderThenTheRouteAnswersAgain) {
    svc->script_next("POST /login", {.status = 503, .body = R"({"error":"Down for a moment"})"});
    svc->script_next("POST /login", {.status = 409, .body = R"({"base_url":"http://elsewhere.test/"})"});
    svc->script_next("GET /user/me", {.status = 500, .body = "<html>oops</html>", .content_type = "text/html"});
    auto first = post_json(port, "/login", ada_login);
    EXPECT_EQ(first.status, 503u);
    EXPECT_EQ(first.body, R"({"error":"Down for a moment"})");
    auto second = post_json(port, "/login", ada_login);
    EXPECT_EQ(second.status, 409u);
    EXPECT_EQ(post_json(port, "/login", ada_login).status, 200u);
    // Sent without a token on purpose: the scripted 500 in place of a 401 shows that the script
    // comes before the token check.
    auto me = call(port, "GET", "/user/me");
    EXPECT_EQ(me.status, 500u);
    EXPECT_EQ(me.body, "<html>oops</html>");
}

// Three kinds of trouble: a connection closed without an answer, a body that never completes, and
// a late answer. The first two must look like network failures to the client, with status 0 and an
// error text.
TEST_F(ServiceTest, ScriptedFaultsReachTheClientAsFaults) {
    svc->script_next("POST /login", {.close_socket = true});
    auto closed = post_json(port, "/login", ada_login);
    EXPECT_EQ(closed.status, 0u);
    EXPECT_FALSE(closed.error.empty());

    // The script says 200, yet the client must not see it, as an answer with an unfinished body
    // does not count as one.
    svc->script_next("POST /login", {.status = 200, .body = R"({"token":"abc")", .broken_body = true});
    auto broken = post_json(port, "/login", ada_login);
    EXPECT_EQ(broken.status, 0u);
    EXPECT_FALSE(broken.error.empty());

    svc->script_next("POST /login", {.status = 502, .body = "{}", .delay = 60ms});
    // Only the lower bound is checked, since a slow machine may take longer than the scripted 60
    // ms.
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(post_json(port, "/login", ada_login).status, 502u);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 60ms);
}

TEST_F(ServiceTest, ScriptedUpgradeRefusesTheNextLiveConnection) {
    std::string token = svc->sign_in("ada");
    // The script names the path without its query, though the client asks for /ws with a token
    // behind it.
    svc->script_next("GET /ws", {.status = 503, .body = "{}"});
    auto refused = Ws::open(port, token);
    EXPECT_FALSE(refused->is_open());
    EXPECT_EQ(refused->status, 503u);
    // The same token opens a connection now, so the refusal came from the script, and the script
    // was used up by one attempt.
    EXPECT_TRUE(Ws::open(port, token)->is_open());
}

TEST_F(ServiceTest, RequestLogKeepsMethodPathQueryHeadersAndBody) {
    std::string token = svc->sign_in("ada");
    call(port, "GET", "/users/username-available?u=some%20one", "", {{"Authorization", "Bearer " + token}});
    post_json(port, "/login", ada_login);
    auto check = svc->wait_request("GET", "/users/username-available", 2s);
    ASSERT_TRUE(check);
    // The log holds the decoded value: %20 has become a space. The path in the wait above is given
    // without the query.
    EXPECT_EQ(check->query.at("u"), "some one");
    // Header names are logged in small letters, however the client wrote them.
    EXPECT_EQ(check->headers.at("authorization"), "Bearer " + token);
    auto login = svc->wait_request("POST", "/login", 2s);
    ASSERT_TRUE(login);
    // Compared as parsed JSON, so the order of keys and the spacing do not matter.
    EXPECT_EQ(json::parse(login->body), ada_login);
    // This request never comes, so the wait lasts its full time; that is why it is short.
    EXPECT_FALSE(svc->wait_request("POST", "/signup", 20ms));
    svc->clear_log();
    EXPECT_TRUE(svc->requests().empty());
}

// Ada is connected twice, which lets the test tell a push to one connection from a push to a user.
// Connections are listed in the order they were opened, so conns[1] is the second client.
TEST_F(ServiceTest, PushesReachOneConnectionOrEveryConnectionOfAUser) {
    auto first = joined("ada");
    auto second = joined("ada");
    auto conns = svc->connections();
    ASSERT_EQ(conns.size(), 2u);
    EXPECT_EQ(conns[0].user, "db-1");
    EXPECT_TRUE(conns[0].joined);

    EXPECT_TRUE(svc->push(conns[1].id, R"({"type":"RoomsChanged"})"));
    EXPECT_EQ(second->next_text(), R"({"type":"RoomsChanged"})");
    // The text goes out unchecked, which lets tests send broken messages. The result is the number
    // of connections reached, here both of Ada's.
    EXPECT_EQ(svc->push_user("db-1", "not even json"), 2u);
    // This is the first text the first client reads, so it also proves that RoomsChanged went to
    // the second one only.
    EXPECT_EQ(first->next_text(), "not even json");
    EXPECT_EQ(second->next_text(), "not even json");
    // An unknown connection gives false, and a user with no connection gives a count of 0; neither
    // is an error.
    EXPECT_FALSE(svc->push(9999, "{}"));
    EXPECT_EQ(svc->push_user("db-3", "{}"), 0u);
}

TEST_F(ServiceTest, ClientFramesAreLoggedAndCanBeAwaited) {
    auto ws = joined("brook");
    ws->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
    auto frame = svc->wait_frame_type("JoinRoom", 2s);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->user, "db-2");
    // The null password has to be in the log as well: the frame is kept as it was sent.
    EXPECT_EQ(json::parse(frame->text), (json{{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}}));
    // A frame in the log does not yet mean that the room was joined, so the connection's state is
    // waited for separately.
    auto in_room = svc->wait_connection([](auto& c) { return c.room == 1; }, 2s);
    ASSERT_TRUE(in_room);
    EXPECT_EQ(in_room->id, frame->connection);
    EXPECT_FALSE(svc->wait_frame_type("Chat", 20ms));
}

TEST_F(ServiceTest, DroppedConnectionIsCutAndOthersSeeTheUserLeave) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    // Makes sure Ada has seen Brook arrive before he is cut off, so that the UserLeft below
    // belongs to this visit.
    ASSERT_TRUE(ada->next_of("UserJoined"));
    auto brook_conn = svc->wait_connection([](auto& c) { return c.user == "db-2"; }, 2s);
    ASSERT_TRUE(brook_conn);
    EXPECT_TRUE(svc->drop(brook_conn->id));
    EXPECT_TRUE(brook->closed_within(2s));
    // The whole message is compared, so an extra key would fail the test too.
    EXPECT_EQ(ada->next_of("UserLeft"), (json{{"type", "UserLeft"}, {"id", "db-2"}}));
    // Only Ada's connection is left.
    EXPECT_TRUE(svc->wait_connections(1, 2s));
}

TEST_F(ServiceTest, StalledConnectionGoesSilentUntilResumed) {
    auto ws = joined("ada");
    auto conn = svc->connections().at(0);
    EXPECT_TRUE(svc->stall(conn.id));
    // Tries both ways to get something back: a Ping that would be answered, and a push from the
    // service's side.
    ws->send({{"type", "Ping"}});
    svc->push(conn.id, R"({"type":"RoomsChanged"})");
    // Nothing may come back; the short read ends this client, so a second one checks the resume.
    EXPECT_FALSE(ws->next(100ms));
    auto other = joined("brook");
    auto other_conn = svc->wait_connection([](auto& c) { return c.user == "db-2"; }, 2s);
    ASSERT_TRUE(other_conn);
    // Stalled and released again before anything is sent, so the Pong below shows that the release
    // took effect.
    svc->stall(other_conn->id, true);
    svc->stall(other_conn->id, false);
    other->send({{"type", "Ping"}});
    EXPECT_EQ(other->next_of("Pong"), (json{{"type", "Pong"}}));
}

TEST_F(ServiceTest, RestartListensOnTheSamePortAndKeepsTheData) {
    auto ws = joined("ada");
    // An account that is not in the starting data. If the restart loaded that data anew, the login
    // at the end would fail.
    auto signup = call(port, "POST", "/signup",
                       "name=Nia&username=nia&email=&password=long-enough&password_confirm=long-enough&accept_terms=on",
                       {}, "application/x-www-form-urlencoded");
    ASSERT_EQ(signup.status, 200u) << signup.body;

    svc->stop();
    EXPECT_TRUE(ws->closed_within(2s));
    // Status 0 means that no answer came at all: nothing listens on the port while the service is
    // stopped.
    EXPECT_EQ(post_json(port, "/login", ada_login).status, 0u);
    EXPECT_TRUE(svc->connections().empty());

    auto again = svc->restart();
    ASSERT_TRUE(again) << again.error;
    // The port has to stay the same, since clients hold on to the address they were given.
    EXPECT_EQ(*again, port);
    EXPECT_EQ(post_json(port, "/login", {{"email", "nia"}, {"password", "long-enough"}}).status, 200u);
    // Live connections do not survive the stop; Ada needs a new one, and it must work as before.
    EXPECT_TRUE(joined("ada")->is_open());
}

TEST_F(ServiceTest, ExtraRoutesComeBeforeTheBuiltInOnes) {
    // The third value says whether the route needs a token. With true, the same path answers 401
    // further down when none is sent.
    svc->add_route({"GET", "/rooms/{id}/members", true, local_service::BodyKind::None, [](local_service::Call& c) {
                        return local_service::json_reply(200, json::array({{{"room", c.params.at("id")}}}));
                    }});
    // The path is also a built-in one that asks for a token. Getting 418 without any token shows
    // that the added route is found first and that its own false applies.
    svc->add_route({"GET", "/user/me", false, local_service::BodyKind::None,
                    [](local_service::Call&) { return local_service::error_reply(418, "replaced"); }});
    std::string token = svc->sign_in("ada");
    auto members = call(port, "GET", "/rooms/7/members", "", {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(members.status, 200u);
    // The part of the path matched by {id} arrives as text, so it is "7" and not the number 7.
    EXPECT_EQ(members.body_json(), json::parse(R"([{"room":"7"}])"));
    EXPECT_EQ(call(port, "GET", "/rooms/7/members").status, 401u);
    EXPECT_EQ(call(port, "GET", "/user/me").status, 418u);
}

}  // namespace
