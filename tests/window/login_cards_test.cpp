// The signed-out cards and the user-name card in real windows against the
// local service, driven through the rig: what the user sees and what the
// service received.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "support/rig.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Drives real client processes through the signed-out screens and then checks both ends: widget
// values read back from the window, and the requests or model held by the local service. A test
// fills fields by id, clicks by label and waits for a named screen or text before it goes on,
// because the client answers in its own time. Stored state matters too: starting a client again
// under the same name picks up the session it left. The two seeded accounts give one with a user
// name that stays and one whose user name a test clears.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Nameless Nell", "username": "nell_tmp", "email": "nell@example.test", "password": "secret-nell"}
  ]
})";

// Googletest builds a new fixture for each test, so every test has its own service, accounts and
// request log, and counts start from zero.
class LoginCards : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies use world.service
    // without checking it.
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    std::unique_ptr<test::RigClient> start(const std::string& name, const std::string& size = "1180x780") {
        auto c = world.client(name, size);
        EXPECT_TRUE(c && c->process().started());
        return c;
    }

    // Counts exact matches of method and path logged so far and does not wait. Call it after a
    // screen or text that shows the request has been answered.
    std::size_t count(const std::string& method, const std::string& path) {
        auto all = world.service->requests();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.method == method && r.path == path; }));
    }

    // Types into the field `id` after clicking it.
    void fill(test::RigClient& c, const std::string& id, const std::string& text) {
        ASSERT_TRUE(c.click_id(id)) << id;
        ASSERT_TRUE(c.type(text)) << id;
    }

    test::RigWorld world{k_seed};
};

TEST_F(LoginCards, ANewUserSignsUpLandsSignedInAndARestartResumesTheSession) {
    auto c = start("grace");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_TRUE(c->click("Sign up"));
    ASSERT_TRUE(c->wait_screen("sign-up"));
    fill(*c, "sign-up-name", "Grace Hopper");
    fill(*c, "sign-up-username", "grace");
    ASSERT_TRUE(c->wait("Available")) << "the user name was not checked";
    fill(*c, "sign-up-password", "cobol-1959");
    fill(*c, "sign-up-confirm", "cobol-1959");
    ASSERT_TRUE(c->click_role("checkbox"));
    // The sign-in card has a "Sign up" control too. The wait for the sign-up screen above makes
    // this click land on the form's button.
    ASSERT_TRUE(c->click("Sign up"));
    ASSERT_TRUE(c->wait_screen("home"));
    auto signup = world.service->wait_request("POST", "/signup", 5s);
    ASSERT_TRUE(signup);
    // The sign-up body is form-encoded, so the fields are looked for as key=value text; the ticked
    // checkbox arrives as accept_terms=on.
    EXPECT_NE(signup->body.find("username=grace"), std::string::npos) << signup->body;
    EXPECT_NE(signup->body.find("accept_terms=on"), std::string::npos) << signup->body;
    // The first process must have ended before a second one starts under the same name and reads
    // its stored session.
    ASSERT_EQ(c->quit(), 0);

    // Drops the first run's requests, so the checks below speak for the restarted client alone.
    world.service->clear_log();
    auto again = start("grace");
    ASSERT_TRUE(again->wait_screen("home"));
    const auto& lines = again->process().lines();
    auto splash = std::find(lines.begin(), lines.end(), "rig-screen splash");
    EXPECT_NE(splash, lines.end()) << "no splash while the stored session was checked";
    // Compares positions in the output: splash at index 2 and home at 5 passes. A missing splash
    // gets the line count as its index and fails here as well.
    EXPECT_LT(splash - lines.begin(), std::find(lines.begin(), lines.end(), "rig-screen home") - lines.begin());
    EXPECT_TRUE(world.service->wait_request("GET", "/user/me", 5s));
    EXPECT_EQ(count("POST", "/login"), 0u);
}

TEST_F(LoginCards, AWrongPasswordShowsTheServicesTextAndKeepsTheFields) {
    auto c = start("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    fill(*c, "sign-in-email", "ada@example.test");
    fill(*c, "sign-in-password", "not-her-password");
    ASSERT_TRUE(c->click("Sign in"));
    ASSERT_TRUE(c->wait("Invalid email or password."));
    EXPECT_TRUE(c->wait_screen("sign-in"));
    auto email = c->widget_id("sign-in-email");
    ASSERT_TRUE(email);
    EXPECT_EQ(email->value, "ada@example.test");
    auto password = c->widget_id("sign-in-password");
    ASSERT_TRUE(password);
    // The check is that something is still in the field, not what it is.
    EXPECT_FALSE(password->value.empty()) << "the typed password was dropped";
    auto button = c->control("Sign in");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->enabled);
}

TEST_F(LoginCards, EnterMovesFromTheEmptyPasswordAndSignsInOnceFromThePassword) {
    auto c = start("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    // The e-mail field takes a user name as well; this sign-in reaches home with "ada".
    fill(*c, "sign-in-email", "ada");
    ASSERT_TRUE(c->press("Enter"));
    auto password = c->widget_id("sign-in-password");
    ASSERT_TRUE(password);
    EXPECT_TRUE(password->focused) << "Enter in the e-mail field did not move the focus";
    EXPECT_EQ(count("POST", "/login"), 0u);

    // Typed without a click: the text reaches the password field because Enter moved the focus
    // there.
    ASSERT_TRUE(c->type("secret-ada"));
    ASSERT_TRUE(c->press("Enter"));
    ASSERT_TRUE(c->wait_screen("home"));
    // Home is up, so the sign-in has been answered; a second submit from the same Enter would make
    // this 2.
    EXPECT_EQ(count("POST", "/login"), 1u);
}

TEST_F(LoginCards, TheResetCardSendsTheTrimmedLoginAndShowsItsBanner) {
    auto c = start("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    fill(*c, "sign-in-email", "  ada@example.test  ");
    ASSERT_TRUE(c->click("Forgot password?"));
    ASSERT_TRUE(c->wait_screen("reset-password"));
    auto login = c->widget_id("reset-login");
    ASSERT_TRUE(login);
    // The login is carried over from the sign-in card with the outer spaces removed.
    EXPECT_EQ(login->value, "ada@example.test");
    ASSERT_TRUE(c->click_id("reset-login"));
    // A click can leave the caret inside the text. End makes the three spaces trail the address,
    // so the request below shows whether they are trimmed on sending.
    ASSERT_TRUE(c->press("End"));
    ASSERT_TRUE(c->type("   "));
    ASSERT_TRUE(c->press("Enter"));
    const std::string banner =
        "If the account has an email address, a reset link is on its way. It works once, for one hour.";
    ASSERT_TRUE(c->wait(banner));
    auto sent = world.service->wait_request("POST", "/password-reset/request", 5s);
    ASSERT_TRUE(sent);
    // This request carries JSON, unlike the form-encoded sign-up.
    EXPECT_EQ(nlohmann::json::parse(sent->body, nullptr, false).value("login", ""), "ada@example.test");
    EXPECT_FALSE(c->widget("Send reset link")) << "the form stays after the link was sent";

    ASSERT_TRUE(c->click("Back to login"));
    ASSERT_TRUE(c->wait_screen("sign-in"));
    // Trimming applied to the copy on the reset card; the sign-in field still holds its spaces.
    EXPECT_EQ(c->widget_id("sign-in-email")->value, "  ada@example.test  ");
}

TEST_F(LoginCards, AnAccountWithoutAUserNameChoosesOneATakenNameShowsItsText) {
    // Emptied before the client starts, so the first sign-in already meets an account without a
    // user name. The seeded "nell_tmp" serves to find the account here.
    world.service->with_model([](local_service::Model& m) { m.find_username("nell_tmp")->username.clear(); });
    auto c = start("nell");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_TRUE(c->sign_in("nell@example.test", "secret-nell"));
    ASSERT_TRUE(c->wait_screen("pick-username"));

    fill(*c, "pick-username", "ada");
    ASSERT_TRUE(c->wait("That username is taken."));
    auto cont = c->widget("Continue");
    ASSERT_TRUE(cont);
    EXPECT_FALSE(cont->enabled) << "terms not accepted yet";

    ASSERT_TRUE(c->click_id("pick-username"));
    // One Backspace for each letter of "ada"; a different taken name needs a different count.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(c->press("Backspace"));
    ASSERT_TRUE(c->type("@nell"));
    ASSERT_TRUE(c->wait("Available"));
    ASSERT_TRUE(c->click_role("checkbox"));
    ASSERT_TRUE(c->click("Continue"));
    ASSERT_TRUE(c->wait_screen("home"));
    // The name was typed as "@nell" but is stored without the "@".
    world.service->with_model([](local_service::Model& m) { EXPECT_TRUE(m.find_username("nell")); });
}

TEST_F(LoginCards, AToastLeavesAfterItsTimeWithoutInput) {
    auto c = start("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_TRUE(c->sign_in("ada", "secret-ada"));
    ASSERT_TRUE(c->wait_screen("home"));
    // Timed from before the notice is asked for: only the frame being drawn
    // when it arrives (the notice starts at that frame's time) eats into
    // its 4 s, not the round trips to the client.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(c->ok("notice Saved for later."));
    ASSERT_TRUE(c->wait("Saved for later.", 2s));
    // No key or click follows the notice, so the toast has to expire by itself. The 3 s lower
    // bound below leaves one second of its 4 s for the frame being drawn.
    ASSERT_TRUE(c->wait_gone("Saved for later.", 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 3s) << "the toast left early";
}

}  // namespace
}  // namespace tarnwick
