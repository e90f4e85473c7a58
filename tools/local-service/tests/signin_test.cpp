// Sign-in endpoints over real HTTP: login, resume, sign-up, user-name check,
// password reset and locate, and how bad input is refused.
#include "fixture.hpp"

using fixture::json;
using fixture::ServiceTest;
using test_client::call;
using test_client::post_json;

namespace {

// Logs in over HTTP and keeps only the token. An answer other than 200 becomes an empty string
// instead of a failure here, so a refused login shows up in whatever the calling test expects of
// the token.
std::string bearer_of(uint16_t port, const std::string& login, const std::string& password) {
    auto a = post_json(port, "/login", {{"email", login}, {"password", password}});
    return a.status == 200 ? a.body_json().value("token", "") : "";
}

// The "email" key carries either kind of login. The first four rows reach account 1 by address, by
// address in other letter case, by user name, and by user name with "@" and a capital. The last
// three (another user's password, no password, unknown address) must share one error text, so the
// answer does not tell which part was wrong.
TEST_F(ServiceTest, LoginAnswersTokenAndUserForEitherEmailOrUserName) {
    struct Case { const char* login; const char* password; unsigned status; };
    const Case cases[] = {
        {"ada@example.test", "secret-ada", 200},
        {"ADA@Example.Test", "secret-ada", 200},
        {"ada", "secret-ada", 200},
        {"@Ada", "secret-ada", 200},
        {"ada", "secret-brook", 401},
        {"ada", "", 401},
        {"nobody@example.test", "secret-ada", 401},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " / " + c.password);
        auto a = post_json(port, "/login", {{"email", c.login}, {"password", c.password}});
        // An ASSERT leaves the whole test, later rows included. Going on with an unexpected status
        // would make the at() calls below throw on a body of another shape.
        ASSERT_EQ(a.status, c.status) << a.body;
        json body = a.body_json();
        if (c.status != 200) {
            EXPECT_EQ(body.at("error"), "Invalid email or password.");
            continue;
        }
        ASSERT_TRUE(body.at("token").is_string());
        // Only a least length is fixed, so the token's format can change without touching this
        // test.
        EXPECT_GE(body["token"].get<std::string>().size(), 32u);
        const json& user = body.at("user");
        EXPECT_EQ(user.at("id"), 1);
        EXPECT_EQ(user.at("name"), "Ada Lovelace");
        EXPECT_EQ(user.at("username"), "ada");
        EXPECT_EQ(user.at("email"), "ada@example.test");
        EXPECT_EQ(user.at("role"), "admin");
    }
}

// Two logins of the same account, one after the other. If both failed, both sides would be "" and
// the check would fail too, so it cannot pass on broken logins.
TEST_F(ServiceTest, EachLoginGetsItsOwnToken) {
    EXPECT_NE(bearer_of(port, "ada", "secret-ada"), bearer_of(port, "ada", "secret-ada"));
}

// The request names no user, so getting id 2 back shows that the profile is chosen by the token
// alone.
TEST_F(ServiceTest, ResumeWithTheTokenGivesTheProfile) {
    std::string token = bearer_of(port, "brook@example.test", "secret-brook");
    auto a = call(port, "GET", "/user/me", "", {{"Authorization", "Bearer " + token}});
    ASSERT_EQ(a.status, 200u) << a.body;
    json me = a.body_json();
    EXPECT_EQ(me.at("id"), 2);
    EXPECT_EQ(me.at("name"), "Brook Mendel");
    EXPECT_EQ(me.at("username"), "brook");
}

// In the last three rows the token itself is good and only one thing around it is off: an extra
// letter at its end, the wrong scheme, no scheme. Their 401 can therefore only come from that one
// change.
TEST_F(ServiceTest, BadTokensGet401WithAnErrorText) {
    std::string good = bearer_of(port, "ada", "secret-ada");
    const std::vector<std::vector<std::pair<std::string, std::string>>> headers = {
        {},
        {{"Authorization", "Bearer "}},
        {{"Authorization", "Bearer not-a-token"}},
        {{"Authorization", "Bearer " + good + "x"}},
        {{"Authorization", "Basic " + good}},
        {{"Authorization", good}},
    };
    for (auto& h : headers) {
        // The first row has no headers at all, so h[0] may be read only after the empty() check.
        SCOPED_TRACE(h.empty() ? "no header" : h[0].second);
        auto a = call(port, "GET", "/user/me", "", h);
        EXPECT_EQ(a.status, 401u);
        EXPECT_TRUE(a.body_json().at("error").is_string());
    }
}

// The rows mix text that is not JSON (cut short, plain words, empty) with valid JSON of the wrong
// shape: an array, a number as the email, a bare string. Both kinds must end in 400 and not in a
// server error or a dropped connection.
TEST_F(ServiceTest, MalformedBodiesGet400WithAnErrorAndTheServiceGoesOn) {
    const std::pair<const char*, const char*> cases[] = {
        {"/login", "{\"email\":"},
        {"/login", "not json at all"},
        {"/login", ""},
        {"/login", "[\"ada\",\"secret-ada\"]"},
        {"/login", "{\"email\":5,\"password\":\"secret-ada\"}"},
        {"/auth/locate", "{"},
        {"/password-reset/request", "\"ada\""},
        {"/signup", "{\"name\":"},
    };
    for (auto& [path, body] : cases) {
        SCOPED_TRACE(std::string(path) + " " + body);
        auto a = call(port, "POST", path, body);
        EXPECT_EQ(a.status, 400u) << a.body;
        json j = a.body_json();
        // body_json() does not throw on bad text but gives a value that is no object, so this
        // check has to come before at(), which throws on such a value.
        ASSERT_TRUE(j.is_object()) << a.body;
        ASSERT_TRUE(j.at("error").is_string());
        EXPECT_FALSE(j["error"].get<std::string>().empty());
    }
    // A request line that is not HTTP at all.
    std::string raw = test_client::raw(port, "HELLO THERE\r\n\r\n");
    // The raw text starts with the status line. The spaces around 400 keep the search from
    // matching digits inside a longer number.
    EXPECT_NE(raw.find(" 400 "), std::string::npos) << raw;
    // After all the bad input a normal login must still work; bearer_of gives "" if it does not.
    EXPECT_NE(bearer_of(port, "ada", "secret-ada"), "");
}

// A path without a route gives 404, while a path that exists for another method gives 405: /login
// takes POST.
TEST_F(ServiceTest, UnknownPathsAndMethodsAreRefused) {
    EXPECT_EQ(call(port, "GET", "/no/such/thing").status, 404u);
    EXPECT_EQ(call(port, "GET", "/login").status, 405u);
}

using test_client::form;

using Fields = std::vector<std::pair<std::string, std::string>>;

Fields signup_fields(const std::string& username, const std::string& password, const std::string& confirm,
                     bool terms) {
    Fields f = {{"name", "Nia Okafor"},
                {"username", username},
                {"email", username + "@example.test"},
                {"password", password},
                {"password_confirm", confirm}};
    if (terms) f.emplace_back("accept_terms", "on");
    return f;
}

// The password holds "@", a space and "+", which form() sends as p%40ss+word%2B1. Signing in
// afterwards with the plain text over JSON shows that the service decoded the form before it
// stored the password.
TEST_F(ServiceTest, SignupFormCreatesAnAccountThatCanSignIn) {
    auto a = call(port, "POST", "/signup", form(signup_fields("nia.o", "p@ss word+1", "p@ss word+1", true)), {},
                  "application/x-www-form-urlencoded");
    ASSERT_EQ(a.status, 200u) << a.body;
    // The client signs in with the chosen user name in the "email" key.
    auto login = post_json(port, "/login", {{"email", "nia.o"}, {"password", "p@ss word+1"}});
    ASSERT_EQ(login.status, 200u) << login.body;
    EXPECT_EQ(login.body_json()["user"]["name"], "Nia Okafor");
    // Ids 1 to 3 belong to Ada, Brook and Cyrus, so the new account gets the next one.
    EXPECT_EQ(login.body_json()["user"]["id"], 4);
    auto avail = call(port, "GET", "/users/username-available?u=nia.o");
    EXPECT_EQ(avail.body_json().at("available"), false);
}

// Each row is answered with the text of one rule. "short" has 5 characters where 8 are needed,
// "long-enough!" differs from the password by its last character only, and the last row lacks the
// terms field.
TEST_F(ServiceTest, SignupRefusalsSayWhy) {
    struct Case { Fields fields; const char* error; };
    const Case cases[] = {
        {signup_fields("ada", "long-enough", "long-enough", true), "That username is taken."},
        {signup_fields("no spaces", "long-enough", "long-enough", true),
         "Use 3 to 24 letters, digits, dots or underscores."},
        {signup_fields("newbie", "short", "short", true), "The password needs at least 8 characters."},
        {signup_fields("newbie", "long-enough", "long-enough!", true), "The passwords do not match."},
        {signup_fields("newbie", "long-enough", "long-enough", false), "Please accept the terms."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.error);
        auto a = call(port, "POST", "/signup", form(c.fields), {}, "application/x-www-form-urlencoded");
        EXPECT_EQ(a.status, 400u);
        EXPECT_EQ(a.body_json().value("error", ""), c.error);
    }
    // A refused sign-up must leave no account behind. Two of the rows above sent "newbie" with
    // this very password, so the login would succeed if an account were made before the checks
    // were done.
    EXPECT_EQ(post_json(port, "/login", {{"email", "newbie"}, {"password", "long-enough"}}).status, 401u);
}

// The status is 200 whether the name is free or not; the verdict is in the body. "Ada" differs
// from the taken "ada" only in case, "ab" is one character below the least of 3, and a query
// without "u" counts as not available.
TEST_F(ServiceTest, UsernameCheckAnswersAvailableAndReason) {
    struct Case { const char* query; bool available; bool has_reason; };
    const Case cases[] = {
        {"u=fresh_name", true, false},
        {"u=Ada", false, true},
        {"u=ab", false, true},
        {"u=has%20space", false, true},
        {"", false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto a = call(port, "GET", std::string("/users/username-available?") + c.query);
        ASSERT_EQ(a.status, 200u);
        json j = a.body_json();
        EXPECT_EQ(j.at("available"), c.available);
        // at() throws on a missing key, so "reason" has to be there for a free name as well, just
        // not as a string.
        EXPECT_EQ(j.at("reason").is_string(), c.has_reason);
    }
}

// An unknown login gets the same 200 as a real one, so the answer does not give away which
// accounts exist. Only a request without a login is refused.
TEST_F(ServiceTest, PasswordResetAcceptsAnyLoginButNeedsOne) {
    EXPECT_EQ(post_json(port, "/password-reset/request", {{"login", "ada"}}).status, 200u);
    EXPECT_EQ(post_json(port, "/password-reset/request", {{"login", "nobody"}}).status, 200u);
    auto a = post_json(port, "/password-reset/request", json::object());
    EXPECT_EQ(a.status, 400u);
    EXPECT_TRUE(a.body_json().at("error").is_string());
}

TEST_F(ServiceTest, LocateAnswersThisServicesBase) {
    auto a = post_json(port, "/auth/locate", {{"login", "ada"}});
    ASSERT_EQ(a.status, 200u);
    EXPECT_EQ(a.body_json().at("base_url"), svc->base_url());
    // Ties the service's own idea of its address to the port the tests connect to; the line above
    // alone would pass if both were wrong in the same way.
    EXPECT_EQ(svc->base_url(), "http://127.0.0.1:" + std::to_string(port));
}

TEST_F(ServiceTest, PasswordsAreStoredOnlyAsSaltedHashes) {
    svc->with_model([](local_service::Model& m) {
        // Inside the lambda an ASSERT returns from the lambda only. That is enough here, as the
        // indexes 0 and 1 below are in the same lambda.
        ASSERT_GE(m.accounts.size(), 2u);
        for (auto& a : m.accounts) {
            EXPECT_EQ(a.password.hash.find("secret"), std::string::npos);
            // The length is the same for each account, though "secret-ada" and "secret-brook"
            // differ in length.
            EXPECT_EQ(a.password.hash.size(), 64u);
        }
        // With different salts, two accounts that share a password still get different hashes.
        EXPECT_NE(m.accounts[0].password.salt, m.accounts[1].password.salt);
    });
}

}  // namespace
