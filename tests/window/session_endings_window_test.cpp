// What one real window shows when the live connection ends under a
// signed-in account: a service that forgot the session brings back the
// sign-in card with the reason, and a line sent to a service that stopped
// reading comes back to the composer with a word instead of vanishing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/palette_shots.hpp"
#include "support/rig.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada"}],
  "messages": [
    {"room": 1, "from": "ada", "id": "m-1", "ts": "2026-12-20T09:00:00Z", "text": "Morning, all."}
  ]
})";

const char* k_expired = "Your session has expired. Please sign in again.";
const char* k_given_back = "Not sent \xE2\x80\x93 your message is back in the composer.";

class SessionEndings : public ::testing::Test {
protected:
    std::unique_ptr<test::RigClient> in_general() {
        auto c = world.signed_in("ada", "ada", "secret-ada");
        if (!c || !c->open_room(1) || !c->wait("Morning, all.", 15s)) return nullptr;
        return c;
    }

    test::RigWorld world{k_seed};
};

TEST_F(SessionEndings, AServiceThatForgotTheSessionBringsTheSignInCardWithTheReason) {
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto c = in_general();
    ASSERT_TRUE(c);
    // The service forgets every session, then drops the live connection:
    // the next upgrade is refused.
    auto conn = world.service->wait_connection([](const auto& k) { return k.user == "db-1"; }, 10s);
    ASSERT_TRUE(conn) << "no live connection of ada's";
    world.service->with_model([](local_service::Model& m) { m.sessions.clear(); });
    ASSERT_TRUE(world.service->drop(conn->id));
    ASSERT_TRUE(c->wait_screen("sign-in", 30s)) << "the window went on with a session the service forgot";
    EXPECT_TRUE(c->wait(k_expired, 10s)) << "the sign-in card does not say why";
    EXPECT_TRUE(test::every_palette_shots(*c, "session-expired-sign-in"));
}

TEST_F(SessionEndings, ALineTheServiceNeverReadComesBackToTheComposer) {
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto c = in_general();
    ASSERT_TRUE(c);
    auto conn = world.service->wait_connection([](const auto& k) { return k.user == "db-1"; }, 10s);
    ASSERT_TRUE(conn) << "no live connection of ada's";
    ASSERT_TRUE(world.service->stall(conn->id));
    ASSERT_TRUE(c->click_id("composer-field") && c->type("Did this arrive?") && c->press("Enter"));
    ASSERT_TRUE(c->wait_value("composer-field", "", 10s)) << "the line was not sent";
    ASSERT_TRUE(world.service->drop(conn->id));
    EXPECT_TRUE(c->wait(k_given_back, 30s)) << "the connection ended without a word about the line";
    EXPECT_TRUE(c->wait_value("composer-field", "Did this arrive?", 10s)) << "the line was dropped in silence";
    EXPECT_TRUE(test::every_palette_shots(*c, "line-given-back"));

    // Back again, the composer still holds it until it is sent anew.
    ASSERT_TRUE(world.service->wait_connection(
        [&](const auto& k) { return k.user == "db-1" && k.joined && k.id != conn->id; }, 30s))
        << "ada did not come back to the room";
    EXPECT_TRUE(c->wait_value("composer-field", "Did this arrive?", 10s));
}

}  // namespace
}  // namespace tarnwick
