// The session actor against the local service: sign-in with locate and one
// 409 move, sign-up, resume, the user-name check and password reset, the
// failure texts of a refused or unreadable reply, time limits, and sessions
// that end (no event of an old session arrives).
#include "net/session_actor.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/net_harness.hpp"
#include "support/scratch_dir.hpp"
#include "test_certificates.hpp"


namespace tarnwick::net {
namespace {

using test::NetHarness;
using namespace std::chrono_literals;
using E = NetEvent;
using C = NetCommand;

NetCommand login_cmd(const std::string& base, const std::string& who, const std::string& password) {
    return NetCommand{C::Login{base, who, password}};
}

// Returns copies in the order the service logged them, so `back()` is the newest request and
// `size()` is a count since the last `clear_log()`. The path is matched exactly and without its
// query: the user-name check looks up "/users/username-available" here and then reads the query
// from `target`.
std::vector<local_service::Request> requests_to(local_service::Service& svc, const std::string& method,
                                                const std::string& path) {
    std::vector<local_service::Request> out;
    for (auto& r : svc.requests())
        if (r.method == method && r.path == path) out.push_back(r);
    return out;
}

// A base where nothing listens: every request fails to connect.
std::string dead_base() {
    // The service runs just long enough to yield a base with a real port. The base is copied
    // before `stop()`, after which a connection to it is refused.
    local_service::Service gone(test::net_model());
    EXPECT_TRUE(gone.start(0));
    std::string base = gone.base_url();
    gone.stop();
    return base;
}

// A route for the room list, which the service does not serve by itself.
void serve_rooms(local_service::Service& svc) {
    svc.add_route({"GET", "/rooms", true, local_service::BodyKind::None, [](local_service::Call&) {
                       return local_service::json_reply(
                           200, local_service::json::array({{{"id", 1}, {"name", "General"}, {"is_private", false}}}));
                   }});
}

// Each spelling must reach the service exactly as typed, including the blanks around " ada ", so
// trimming on the client side would fail the last round.
TEST(SessionActor, SignsInWithEmailOrUserName) {
    NetHarness h;
    for (std::string who : {"ada@example.test", "ada", " ada "}) {
        SCOPED_TRACE(who);
        // Each round expects exactly one locate and one login, so the requests of the round before
        // must be gone from the log first.
        h.svc().clear_log();
        h.net().send(login_cmd(h.base(), who, "secret-ada"));
        auto in = h.next<E::LoggedIn>();
        ASSERT_TRUE(in);
        EXPECT_EQ(in->user.name, "Ada Lovelace");
        EXPECT_EQ(in->user.id, 1);
        EXPECT_EQ(in->base, h.base());
        EXPECT_FALSE(in->token.empty());
        auto locates = requests_to(h.svc(), "POST", "/auth/locate");
        auto logins = requests_to(h.svc(), "POST", "/login");
        ASSERT_EQ(locates.size(), 1u);
        ASSERT_EQ(logins.size(), 1u);
        EXPECT_EQ(local_service::json::parse(locates[0].body).at("login"), who);
        // Locate carries the typed name under "login", while the login itself carries it under
        // "email", even when it is a user name.
        EXPECT_EQ(local_service::json::parse(logins[0].body).at("email"), who);
        EXPECT_EQ(logins[0].headers.count("authorization"), 0u);
        EXPECT_EQ(logins[0].headers["user-agent"], "Tarnwick/0.1.30");
        // Ends this round's session so that the next spelling starts signed out.
        h.net().send(NetCommand{C::Logout{}});
    }
}

TEST(SessionActor, LocateMovesTheSignInToTheNamedServerTrimmed) {
    NetHarness a;
    local_service::Service b(test::net_model());
    ASSERT_TRUE(b.start(0));
    // In the raw string `\n` stays two characters, which the JSON parser then turns into a
    // newline. The decoded value is therefore two blanks, the address of `b`, "//", a blank and a
    // newline. All of that has to go for `in->base` to equal `b.base_url()`, so the slashes must
    // be stripped after the trailing white space.
    a.svc().script_next("POST /auth/locate", {.status = 200, .body = R"({"base_url":"  )" + b.base_url() + R"(// \n"})"});
    a.net().send(login_cmd(a.base(), "ada", "secret-ada"));
    auto in = a.next<E::LoggedIn>();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->base, b.base_url());
    EXPECT_EQ(requests_to(b, "POST", "/login").size(), 1u);
    // The password goes only to the server that locate named; the server first asked sees no login
    // at all.
    EXPECT_TRUE(requests_to(a.svc(), "POST", "/login").empty());
}

TEST(SessionActor, AnUnusableLocateAnswerLeavesTheSignInAtTheGivenBase) {
    auto timing = test::fast_timing();
    // Well below the 1500ms delay of the late answer in the table, so that row runs into the
    // locate limit instead of being read.
    timing.locate = 300ms;
    NetHarness h(timing);
    // Each row breaks one condition for following an answer: a status other than 200 (even with a
    // well-formed address), an empty address, one that is not a string, a scheme other than http
    // or https, a body that is not JSON, an answer after the limit, and a connection closed
    // without an answer. None of them may fail the sign-in; it goes on at the base the user gave.
    const local_service::Scripted answers[] = {
        {.status = 404, .body = R"({"base_url":"http://127.0.0.1:1"})"},
        {.status = 200, .body = R"({"base_url":""})"},
        {.status = 200, .body = R"({"base_url":5})"},
        {.status = 200, .body = R"({"base_url":"ftp://127.0.0.1:1"})"},
        {.status = 200, .body = "not json"},
        {.status = 200, .body = R"({"base_url":"http://127.0.0.1:1"})", .delay = 1500ms},
        {.close_socket = true},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.body);
        h.svc().script_next("POST /auth/locate", answer);
        h.net().send(login_cmd(h.base(), "ada", "secret-ada"));
        auto in = h.next<E::LoggedIn>();
        ASSERT_TRUE(in);
        EXPECT_EQ(in->base, h.base());
    }
}

// The first half moves once, from `a` to `b`, and succeeds. In the second half `b` answers the
// moved login with a 409 back to `a`, and the sign-in must stop there, or two servers naming each
// other would keep it going round.
TEST(SessionActor, FollowsOne409MoveAndGivesUpOnASecond) {
    NetHarness a;
    local_service::Service b(test::net_model());
    ASSERT_TRUE(b.start(0));
    std::string moved_to_b = R"({"base_url":")" + b.base_url() + R"(/"})";

    a.svc().script_next("POST /login", {.status = 409, .body = moved_to_b});
    a.net().send(login_cmd(a.base(), "ada", "secret-ada"));
    auto in = a.next<E::LoggedIn>();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->base, b.base_url());
    EXPECT_EQ(requests_to(b, "POST", "/login").size(), 1u);

    a.svc().script_next("POST /login", {.status = 409, .body = moved_to_b});
    b.script_next("POST /login", {.status = 409, .body = R"({"base_url":")" + a.base() + R"("})"});
    a.net().send(login_cmd(a.base(), "ada", "secret-ada"));
    auto failed = a.next<E::LoginFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "This account's server could not be reached.");
    // One login from the first half and one from the second. A client that followed the second
    // move would have posted to `a` again and made the count for `a` three.
    EXPECT_EQ(requests_to(b, "POST", "/login").size(), 2u);
    EXPECT_EQ(requests_to(a.svc(), "POST", "/login").size(), 2u);
}

TEST(SessionActor, LoginFailuresFollowTheFailureTextRule) {
    NetHarness h;
    struct Case {
        std::optional<local_service::Scripted> reply;  // none: the route's own answer
        std::string password;
        std::string expected;
        // Set where the text ends in wording from the JSON parser, so that only its beginning is
        // compared.
        bool prefix = false;
    };
    // An "error" text in the reply is shown as it is; without one the text is "Login failed",
    // whether the body is empty, HTML or "{}". A 409 counts as a move only if it names a base, so
    // the two 409 rows here are plain refusals. A 200 that cannot be read as a sign-in is reported
    // as an unexpected reply.
    const Case cases[] = {
        {std::nullopt, "wrong", "Invalid email or password."},
        {local_service::Scripted{.status = 401, .body = ""}, "secret-ada", "Login failed"},
        {local_service::Scripted{.status = 503, .body = "<html>down</html>"}, "secret-ada", "Login failed"},
        {local_service::Scripted{.status = 409, .body = R"({"error":"Account locked."})"}, "secret-ada",
         "Account locked."},
        {local_service::Scripted{.status = 409, .body = "{}"}, "secret-ada", "Login failed"},
        {local_service::Scripted{.status = 200, .body = R"({"token":"t"})"}, "secret-ada",
         "Unexpected reply: missing field `user`", true},
        {local_service::Scripted{.status = 200, .body = ""}, "secret-ada", "Unexpected reply: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.reply) h.svc().script_next("POST /login", *c.reply);
        h.net().send(login_cmd(h.base(), "ada", c.password));
        auto failed = h.next<E::LoginFailed>();
        ASSERT_TRUE(failed);
        if (c.prefix) {
            // `rfind` with position 0 can match only at the start, so a result of 0 means "begins
            // with".
            EXPECT_EQ(failed->message.rfind(c.expected, 0), 0u) << failed->message;
        } else {
            EXPECT_EQ(failed->message, c.expected);
        }
    }

    // Locate cannot connect here either. That alone does not end the sign-in, so the text comes
    // from the login request that follows at the same base.
    h.net().send(login_cmd(dead_base(), "ada", "secret-ada"));
    auto unreachable = h.next<E::LoginFailed>();
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->message.rfind("Could not reach the server: ", 0), 0u) << unreachable->message;
}

TEST(SessionActor, ASilentServerEndsTheSignInWithAFailureTextWithinTheLimit) {
    auto timing = test::fast_timing();
    // The reply is held back for 5000ms, so an event within the 2500ms checked below can only come
    // from this limit and not from the reply.
    timing.request = 300ms;
    NetHarness h(timing);
    h.svc().script_next("POST /login", {.status = 200, .body = "{}", .delay = 5000ms});
    auto started = std::chrono::steady_clock::now();
    h.net().send(login_cmd(h.base(), "ada", "secret-ada"));
    auto failed = h.next<E::LoginFailed>(3s);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message.rfind("Could not reach the server: ", 0), 0u) << failed->message;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);

    // Resume is under the same limit. Running out of time gives `LoginFailed` and not
    // `SessionExpired`, since the silence says nothing about whether the token is still good.
    h.svc().script_next("GET /user/me", {.status = 200, .body = "{}", .delay = 5000ms});
    h.net().send(NetCommand{C::Resume{h.base(), "any"}});
    failed = h.next<E::LoginFailed>(3s);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message.rfind("Could not reach the server: ", 0), 0u) << failed->message;
}

TEST(SessionActor, SignupPostsTheFormThenSignsInWithTheUserName) {
    NetHarness h;
    // The values are name, user name, email, password, repeated password and accepted terms, the
    // same order in which the expected body lists them.
    SignupForm form{"Grace Hopper", "grace", "grace@example.test", "long-password", "long-password", true};
    h.net().send(NetCommand{C::Signup{h.base(), form}});
    auto in = h.next<E::LoggedIn>();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->user.name, "Grace Hopper");
    auto posts = requests_to(h.svc(), "POST", "/signup");
    ASSERT_EQ(posts.size(), 1u);
    // Form encoding turns the blank into "+" and "@" into "%40". The whole body is compared, so
    // the order of the fields counts too.
    EXPECT_EQ(posts[0].body,
              "name=Grace+Hopper&username=grace&email=grace%40example.test&password=long-password"
              "&password_confirm=long-password&accept_terms=on");
    EXPECT_EQ(posts[0].headers["content-type"], "application/x-www-form-urlencoded");
    auto logins = requests_to(h.svc(), "POST", "/login");
    ASSERT_EQ(logins.size(), 1u);
    // After the sign-up the client logs in by itself, with the user name and not the email
    // address, although the field is called "email".
    EXPECT_EQ(local_service::json::parse(logins[0].body).at("email"), "grace");

    form.username = "grace2";
    form.email = "";
    form.accept_terms = false;
    h.net().send(NetCommand{C::Signup{h.base(), form}});
    auto refused = h.next<E::SignupFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "Please accept the terms.");
    // Terms that are not accepted are left out of the form altogether, not sent with an "off"
    // value. `back()` picks the second sign-up, as the first one did carry the field.
    EXPECT_EQ(requests_to(h.svc(), "POST", "/signup").back().body.find("accept_terms"), std::string::npos);

    h.svc().script_next("POST /signup", {.status = 500, .body = ""});
    h.net().send(NetCommand{C::Signup{h.base(), form}});
    refused = h.next<E::SignupFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "Signup failed");
}

// Three outcomes of asking "/user/me" with a stored token: the user comes back, the token is
// refused, or the reply is not a user. Only a refused token gives `SessionExpired`; an unreadable
// reply gives `LoginFailed`.
TEST(SessionActor, ResumeWithAGoodTokenExpiredTokenOrNonUserReply) {
    NetHarness h;
    // The token is made at the service directly, so the client has no session of its own before
    // `Resume`.
    std::string token = h.svc().sign_in("brook");
    h.net().send(NetCommand{C::Resume{h.base(), token}});
    auto in = h.next<E::LoggedIn>();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->user.name, "Brook Mendel");
    EXPECT_EQ(in->token, token);
    // Resume starts the live connection by itself.
    EXPECT_TRUE(h.next<E::Connected>());
    auto me = requests_to(h.svc(), "GET", "/user/me");
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0].headers["authorization"], "Bearer " + token);
    h.net().send(NetCommand{C::Logout{}});

    h.net().send(NetCommand{C::Resume{h.base(), "not-a-token"}});
    ASSERT_TRUE(h.next<E::SessionExpired>());
    // An expired session is reported once, with no `LoginFailed` or `Connected` after it.
    EXPECT_TRUE(h.gather(200ms).empty());

    h.svc().script_next("GET /user/me", {.status = 500, .body = "<html>oops</html>", .content_type = "text/html"});
    h.net().send(NetCommand{C::Resume{h.base(), token}});
    auto failed = h.next<E::LoginFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message.rfind("Unexpected reply: ", 0), 0u) << failed->message;
}

TEST(SessionActor, UsernameCheckAndPasswordReset) {
    NetHarness h;
    h.net().send(NetCommand{C::CheckUsername{h.base(), "ada"}});
    auto taken = h.next<E::UsernameAvailability>();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->username, "ada");
    EXPECT_FALSE(taken->available);
    EXPECT_EQ(taken->reason, "That username is taken.");

    // The scripted reply serves one request only. "nobody" is sent first and uses it up, so the
    // check of "a b&c" gets the service's own answer.
    h.svc().script_next("GET /users/username-available", {.status = 500, .body = ""});
    h.net().send(NetCommand{C::CheckUsername{h.base(), "nobody"}});
    h.net().send(NetCommand{C::CheckUsername{h.base(), "a b&c"}});
    auto free = h.next<E::UsernameAvailability>();
    ASSERT_TRUE(free);
    EXPECT_EQ(free->username, "a b&c");  // the failed check gave no event
    // The blank becomes "+" and "&" becomes "%26"; left as it is, the "&" would end the value of
    // `u` after "a b".
    EXPECT_EQ(requests_to(h.svc(), "GET", "/users/username-available").back().target,
              "/users/username-available?u=a+b%26c");

    struct Case {
        std::optional<local_service::Scripted> reply;
        // None means the request went through and the event carries no error.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {local_service::Scripted{.status = 400, .body = R"({"error":"No such account."})"}, "No such account."},
        {local_service::Scripted{.status = 500, .body = "{}"}, "An error occurred. Please try again."},
        {std::nullopt, "An error occurred. Please try again."},
    };
    for (const auto& c : cases) {
        if (c.reply) h.svc().script_next("POST /password-reset/request", *c.reply);
        // A row with an expected error but no scripted reply stands for a server that cannot be
        // reached. Only the last row is like that: the first has neither and must succeed at the
        // live service. Being unreachable gives the same general text as a 500 without an error
        // text, not the "Could not reach the server" of a sign-in.
        bool unreachable = !c.reply && c.expected;
        h.net().send(NetCommand{C::RequestReset{unreachable ? dead_base() : h.base(), "ada"}});
        auto reset = h.next<E::PasswordReset>();
        ASSERT_TRUE(reset);
        EXPECT_EQ(reset->error, c.expected);
    }
}

TEST(SessionActor, RestWhileSignedOutSendsNothing) {
    NetHarness h;
    serve_rooms(h.svc());
    h.net().rest(Rest{Rest::Rooms{}});
    // The wait comes before the look at the request log, so a request sent a little late would
    // still be noticed.
    EXPECT_TRUE(h.gather(300ms).empty());
    EXPECT_TRUE(requests_to(h.svc(), "GET", "/rooms").empty());

    std::string token = h.sign_in();
    h.net().rest(Rest{Rest::Rooms{}});
    auto rooms = h.next<E::Rooms>();
    ASSERT_TRUE(rooms);
    ASSERT_EQ(rooms->rooms.size(), 1u);
    EXPECT_EQ(rooms->rooms[0].name, "General");
    EXPECT_EQ(requests_to(h.svc(), "GET", "/rooms").at(0).headers["authorization"], "Bearer " + token);
}

TEST(SessionActor, NoEventOfASessionArrivesAfterItEnded) {
    NetHarness h;
    serve_rooms(h.svc());
    h.sign_in();
    // The reply is held for 400ms, long enough to sign out and in again first, and the 800ms of
    // gathering below outlasts it. If the old session's reply were let through, it would arrive
    // inside that window.
    h.svc().script_next("GET /rooms", {.status = 200, .body = "[]", .delay = 400ms});
    h.net().rest(Rest{Rest::Rooms{}});
    // The sign-out must come after the request has reached the service; otherwise there might be
    // no reply under way to drop.
    ASSERT_TRUE(h.svc().wait_request("GET", "/rooms", 2s));
    h.net().send(NetCommand{C::Logout{}});
    h.sign_in("brook", "secret-brook");
    auto later = h.gather(800ms);
    for (const auto& e : later) EXPECT_FALSE(e.is<E::Rooms>());
    // The new session does not repeat the request that the old one left open.
    EXPECT_EQ(requests_to(h.svc(), "GET", "/rooms").size(), 1u);

    // A sign-in still under way when the sign-out is sent is an old session too.
    h.svc().script_next("POST /login", {.status = 200, .body = "", .delay = 300ms});
    h.net().send(login_cmd(h.base(), "ada", "secret-ada"));
    h.net().send(NetCommand{C::Logout{}});
    for (const auto& e : h.gather(800ms)) {
        EXPECT_FALSE(e.is<E::LoggedIn>());
        EXPECT_FALSE(e.is<E::LoginFailed>());
    }
}

TEST(SessionActor, SignOutClosesTheLiveConnectionWhileARequestStillRuns) {
    NetHarness h;
    h.sign_in();
    h.net().send(NetCommand{C::Connect{"Ada"}});
    // There has to be a joined connection first, or the wait for zero connections below would
    // succeed without anything having been closed.
    ASSERT_TRUE(h.svc().wait_connection([](const local_service::ConnectionInfo& c) { return c.joined; }, 3s));
    // The request stays open for 3s, while the connection must be gone within 1s of the sign-out.
    h.svc().script_next("GET /rooms", {.delay = 3s, .route_reply = true});
    h.net().rest(Rest{Rest::Rooms{}});
    ASSERT_TRUE(h.svc().wait_request("GET", "/rooms", 2s));
    h.net().send(NetCommand{C::Logout{}});
    // Well before the request can end.
    EXPECT_TRUE(h.svc().wait_connections(0, 1s)) << "the request kept the live connection open";
}

TEST(SessionActor, FailureTextsOfARestReply) {
    NetHarness h;
    serve_rooms(h.svc());
    h.sign_in();
    struct Case {
        local_service::Scripted reply;
        std::string expected;
        bool prefix = false;
    };
    // An "error" that is a string is shown even when empty, so `{"error":""}` gives an empty text
    // and not the status line. A number, as in `{"error":502}`, does not count as a text, and the
    // status line is used. A 200 is still a failure if its body has the wrong shape or is cut off,
    // even where the JSON written in the row is complete.
    const Case cases[] = {
        {{.status = 500, .body = R"({"error":"Database down."})"}, "Database down."},
        {{.status = 500, .body = R"({"error":""})"}, ""},
        {{.status = 500, .body = ""}, "HTTP 500 Internal Server Error"},
        {{.status = 502, .body = R"({"error":502})"}, "HTTP 502 Bad Gateway"},
        {{.status = 499, .body = "{}"}, "HTTP 499 <unknown status code>"},
        {{.status = 200, .body = "<html>rooms</html>", .content_type = "text/html"}, "Unexpected reply: ", true},
        {{.status = 200, .body = ""}, "Unexpected reply: ", true},
        {{.status = 200, .body = R"([{"id":1}])"}, "Unexpected reply: missing field `name`", true},
        {{.status = 200, .body = R"([{"id":1,"name":"x","is_private":false}])", .broken_body = true},
         "Unexpected reply: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // One scripted reply per round. The same session carries on through all rows, so a failed
        // request must not end it.
        h.svc().script_next("GET /rooms", c.reply);
        h.net().rest(Rest{Rest::Rooms{}});
        auto error = h.next<E::Error>();
        ASSERT_TRUE(error);
        if (c.prefix) {
            EXPECT_EQ(error->text.rfind(c.expected, 0), 0u) << error->text;
        } else {
            EXPECT_EQ(error->text, c.expected);
        }
    }

    // The client still holds its session, but now the request cannot connect, which has a text of
    // its own apart from the status and reply failures above.
    h.svc().stop();
    h.net().rest(Rest{Rest::Rooms{}});
    auto error = h.next<E::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text.rfind("Could not reach the server: ", 0), 0u) << error->text;
}

TEST(SessionActor, NoPasswordOrTokenReachesTheLog) {
    // Starts before the harness, so that lines logged while the client starts are captured as
    // well.
    test::LogCapture capture("net");
    NetHarness h;
    // Sends the first sign-in through a move to an address it cannot use, so that the lines logged
    // on the failure path are checked for the password too.
    h.svc().script_next("POST /login", {.status = 409, .body = R"({"base_url":"http://127.0.0.1:1"})"});
    h.net().send(login_cmd(h.base(), "ada", "secret-ada"));
    ASSERT_TRUE(h.next<E::LoginFailed>());
    std::string token = h.sign_in();
    // The live connection also belongs to the signed-in session, so its log lines are searched for
    // the token along with those of the sign-in.
    h.net().send(NetCommand{C::Connect{"Ada"}});
    ASSERT_TRUE(h.next<E::Connected>());
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.find("secret-ada"), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

TEST(SessionActor, AnHttpsServerCannotMoveTheSignInToPlainHttp) {
    test::ScratchDir dir;
    auto certs = local_service::make_test_certificates(dir.path.string());
    ASSERT_TRUE(certs) << certs.error;
    // Must be set before the harness exists, so that the client finds the test authority when it
    // first sets up TLS. As `h` is declared later it is destroyed earlier, and the variable
    // outlives the client.
    test::ScopedEnv trust("SSL_CERT_FILE", certs->ca_file);
    local_service::Options o;
    o.cert_file = certs->cert_file;
    o.key_file = certs->key_file;
    o.host_name = "localhost";
    NetHarness h(test::fast_timing(), o);
    local_service::Service plain(test::net_model());
    ASSERT_TRUE(plain.start(0));
    // Makes sure the sign-in really starts on https; on a plain http base the checks below would
    // prove nothing.
    ASSERT_EQ(h.base().rfind("https://localhost:", 0), 0u);
    std::string to_plain = R"({"base_url":")" + plain.base_url() + R"("})";

    // A locate answer that steps down to http is treated like an unusable one: the sign-in goes on
    // at the https base.
    h.svc().script_next("POST /auth/locate", {.status = 200, .body = to_plain});
    h.net().send(login_cmd(h.base(), "ada", "secret-ada"));
    auto in = h.next<E::LoggedIn>();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->base, h.base());

    // A 409 leaves no such way on, as the server has declined the login. The move is not followed,
    // and the text is the one for a 409 that names no base.
    h.svc().script_next("POST /login", {.status = 409, .body = to_plain});
    h.net().send(login_cmd(h.base(), "ada", "secret-ada"));
    auto refused = h.next<E::LoginFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "Login failed");
    // Covers both attempts: not even a locate request, let alone a password, went to the http
    // server.
    EXPECT_TRUE(plain.requests().empty());
}

}  // namespace
}  // namespace tarnwick::net
