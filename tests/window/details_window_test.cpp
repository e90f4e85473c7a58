// The room details pane in real windows against the local service: a pin
// made from one client's message toolbar listed by both clients, a click on it going to the message, unpinning on
// one side taking it off both, and the history search finding a word.
#include <gtest/gtest.h>

#include "support/rig.hpp"
#include "support/rig_toolbar.hpp"
#include "support/seeds.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Drives rig clients against one service seeded with two messages, one from each user. Each test
// gets its clients from in_room(), acts through widget labels, and waits for labels to come or go,
// since the answers arrive some time after a click. The message ids double as labels: a pin or a
// search hit is found and clicked as "m-hello" or "m-plan".
std::string seed() {
    nlohmann::json s = test::ada_and_brook(false);
    s["messages"].push_back({{"room", 1}, {"from", "brook"}, {"id", "m-hello"}, {"ts", "2026-12-20T09:00:00Z"}, {"text", "Morning, the build is green."}});
    s["messages"].push_back({{"room", 1}, {"from", "ada"}, {"id", "m-plan"}, {"ts", "2026-12-20T09:05:00Z"}, {"text", "The deploy waits for Friday."}});
    return s.dump();
}

class DetailsWindow : public ::testing::Test {
protected:
    // world is built with the fixture, before SetUp, so a failed start shows up here and the test
    // body is not run.
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }
    std::unique_ptr<test::RigClient> in_room(const std::string& name, const std::string& password) {
        auto c = world.signed_in(name, name, password);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(c && c->open_room(1));
        EXPECT_TRUE(c->wait("Morning, the build is green.", 15s));
        return c;
    }
    test::RigWorld world{seed()};
};

TEST_F(DetailsWindow, APinShowsOnBothSidesJumpsAndUnpinningTakesItOffBoth) {
    auto ada = in_room("ada", "secret-ada");
    auto brook = in_room("brook", "secret-brook");
    const auto react = test::rest_on(*ada, "Morning, the build is green.");
    ASSERT_TRUE(react);
    ASSERT_TRUE(test::click_in_toolbar(*ada, *react, "Pin"));
    // The service must have received the pin before either client's list is opened and checked.
    ASSERT_TRUE(world.service->wait_frame_type("PinMessage", 5s));
    for (auto* c : {ada.get(), brook.get()}) {
        ASSERT_TRUE(c->click("pin"));
        ASSERT_TRUE(c->wait("m-hello", 10s)) << "the pinned message is not listed";
    }
    ASSERT_TRUE(brook->shot("details-pins-window"));
    ASSERT_TRUE(brook->click("m-hello"));
    ASSERT_TRUE(brook->wait_gone("Unpin", 10s)) << "a jump closes the pins";
    // The jump closed the pins, so they are opened again to reach Unpin.
    ASSERT_TRUE(brook->click("pin"));
    ASSERT_TRUE(brook->wait("Unpin", 10s));
    ASSERT_TRUE(brook->click("Unpin"));
    ASSERT_TRUE(brook->wait("No pinned messages yet.", 10s));
    ASSERT_TRUE(ada->wait("No pinned messages yet.", 10s)) << "the other side still lists the pin";
}

TEST_F(DetailsWindow, TheHistorySearchFindsAWordAndAClickClosesThePanels) {
    auto ada = in_room("ada", "secret-ada");
    ASSERT_TRUE(ada->click("search"));
    ASSERT_TRUE(ada->wait("Type at least 2 characters\xE2\x80\xA6", 10s));
    ASSERT_TRUE(ada->type("deploy"));
    // Of the two seeded messages only m-plan contains "deploy", so its id appearing is the hit.
    ASSERT_TRUE(ada->wait("m-plan", 10s)) << "no hit for a word in the history";
    ASSERT_TRUE(ada->click("m-plan"));
    ASSERT_TRUE(ada->wait_gone("Type at least 2 characters\xE2\x80\xA6", 5s));
    ASSERT_TRUE(ada->wait_gone("m-plan", 10s)) << "the search stays open after a jump";
}

}  // namespace
}  // namespace tarnwick
