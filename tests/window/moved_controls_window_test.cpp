// A control that moves under the pointer between the two presses of a
// double-click does not take the second one, with real X11 pointer events:
// "Send contact request" gives way to "Send message" once the request is
// made, and a double-click on it must not open a conversation.
#include <gtest/gtest.h>

#include <chrono>

#include "support/rig.hpp"
#include "support/x_input.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook_m", "email": "brook@example.test", "password": "secret-brook"}
  ]
})";

TEST(MovedControls, ADoubleClickOnSendContactRequestSendsOneRequestAndOpensNothing) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    test::XInput x(world.display);
    ASSERT_TRUE(x.ok()) << "no X display, or it lacks XTest";
    auto ada = world.signed_in("ada", "ada", "secret-ada", "1400x900");
    ASSERT_TRUE(ada);
    ASSERT_TRUE(ada->click("Find people"));
    ASSERT_TRUE(ada->click_id("contact-find"));
    ASSERT_TRUE(ada->type("@bro"));
    ASSERT_TRUE(ada->wait("Send contact request", 15s)) << "no hit for Brook";
    auto request = ada->settled("Send contact request");
    ASSERT_TRUE(request);
    // A person's double-click: the first click sends the request, the row
    // changes at the service's answer, and the second press comes within the
    // double-click time, onto whatever stands there now.
    const auto first = std::chrono::steady_clock::now();
    x.click(*ada, *request);
    ASSERT_TRUE(world.service->wait_request("POST", "/contacts/request", 10s)) << "no request was sent";
    ASSERT_TRUE(ada->wait_gone("Send contact request", 10s)) << "the row did not change to the sent request";
    x.click(*ada, *request);
    x.sync();
    if (std::chrono::steady_clock::now() - first > 250ms)
        GTEST_SKIP() << "the row changed later than a double-click lasts on this machine";
    EXPECT_FALSE(ada->wait_screen("conversation", 2s)) << "the second press opened a conversation";
    auto message = ada->settled("Send message");
    ASSERT_TRUE(message);
    const float x_mid = (request->x0 + request->x1) / 2;
    EXPECT_TRUE(message->x0 <= x_mid && x_mid <= message->x1)
        << "the fixture must move \"Send message\" under the pointer";
    std::size_t requests = 0;
    for (const auto& r : world.service->requests()) requests += r.method == "POST" && r.path == "/contacts/request";
    EXPECT_EQ(requests, 1u);
}

}  // namespace
}  // namespace tarnwick
