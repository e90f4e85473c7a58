// Controls drawn over the message list take the pointer from the rows under
// them, with real X11 pointer events: the "new messages" pill over a wide
// bubble, the typing strip and a toast.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "support/real_input.hpp"
#include "support/rig.hpp"
#include "support/seeds.hpp"
#include "support/x_input.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Long lines: their bubbles take most of the list's width, so whatever is
// centred over the list stands over one of them.
std::string seed() {
    nlohmann::json s = test::ada_and_brook(false);
    test::add_lines(s, {.count = 60,
                        .from = [](int) { return "brook"; },
                        .text = [](int i) {
                            return fmt::format(
                                "Line {}: the long report on the state of the build, the tests, the release notes "
                                "and everything else that the team has to read before the meeting on Friday.",
                                i);
                        },
                        .ts = [](int i) { return fmt::format("2026-12-20T09:{:02}:00Z", i); }});
    return s.dump();
}

class PointerOverList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    }
    // A bubble of the log whose rectangle holds the middle of `w`.
    static std::optional<test::RigWidget> bubble_under(const std::vector<test::RigWidget>& log,
                                                       const test::RigWidget& w) {
        const float x = (w.x0 + w.x1) * 0.5f, y = (w.y0 + w.y1) * 0.5f;
        for (const auto& e : log)
            if (e.label.rfind("Line ", 0) == 0 && e.x0 <= x && x <= e.x1 && e.y0 <= y && y <= e.y1) return e;
        return std::nullopt;
    }
    test::RigWorld world{seed()};
    test::XInput keys{world.display};
};

TEST_F(PointerOverList, TheNewMessagesPillOverABubbleTakesTheClick) {
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada);
    ASSERT_TRUE(ada->open_room(1));
    ASSERT_TRUE(ada->wait("Line 59: the long report on the state of the build, the tests, the release notes and "
                          "everything else that the team has to read before the meeting on Friday.",
                          15s));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ada->ok("wheel 3 @590,320"));
    world.service->push_user(
        "db-1", R"({"type":"UserChat","id":"db-2","message_id":"m-news","message":"Fresh news from Brook."})");
    auto pill = ada->settled("New message");
    ASSERT_TRUE(pill) << "the pill did not show";
    ASSERT_TRUE(bubble_under(ada->log(), *pill)) << "the fixture must place the pill over a bubble";
    keys.click(*ada, *pill);
    EXPECT_TRUE(ada->wait("Fresh news from Brook.", 10s)) << "the click on the pill did not reach the end";
    EXPECT_TRUE(ada->wait_gone("New message", 10s));
}


// The pointer rests on the last bubble (its toolbar shows), then leaves the
// window; new lines move the list up under where it was. No toolbar stays
// behind: none in the widgets, and no frame drawn in part shows one where
// the whole frame has none.
TEST_F(PointerOverList, NoToolbarStaysBehindWhenNewLinesMoveTheListAfterThePointerLeft) {
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada);
    ASSERT_TRUE(ada->open_room(1));
    const std::string last = "Line 59: the long report on the state of the build, the tests, the release notes and "
                             "everything else that the team has to read before the meeting on Friday.";
    ASSERT_TRUE(ada->wait(last, 15s));
    auto bubble = ada->settled(last);
    ASSERT_TRUE(bubble);
    test::RealInput pointer(world.display);
    ASSERT_TRUE(pointer.ready()) << pointer.error();
    keys.bring_up(*ada);
    const unsigned long window = ada->xid();
    pointer.move(window, *bubble);
    ASSERT_TRUE(ada->wait("React", 10s)) << "no toolbar on the hovered bubble";
    ASSERT_EQ(ada->command("partial-check on").rfind("partial ", 0), 0u) << "the client checks no partial frames";
    pointer.move(window, 1900, 1190);
    for (int i = 0; i < 6; ++i)
        world.service->push_user("db-1", fmt::format(R"({{"type":"UserChat","id":"db-2","message_id":"m-new-{}","message":"A new line {}."}})", i, i));
    ASSERT_TRUE(ada->wait("A new line 5.", 15s)) << "the new lines did not come";
    EXPECT_TRUE(ada->wait_gone("React", 10s)) << "a toolbar stays where its row was";
    ASSERT_TRUE(ada->shot("toolbar-after-new-lines-real-input"));
    const std::string counts = ada->command("partial-check");
    unsigned long whole = 0, partial = 0, differing = 0, worst = 0;
    ASSERT_EQ(std::sscanf(counts.c_str(), "partial %lu %lu %lu %lu", &whole, &partial, &differing, &worst), 4) << counts;
    EXPECT_EQ(differing, 0u) << "frames drawn in part differ from the whole ones (" << worst << " pixels at most)";
}

}  // namespace
}  // namespace tarnwick
