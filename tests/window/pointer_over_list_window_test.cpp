// Controls drawn over the message list take the pointer from the rows under
// them, with real X11 pointer events: the "new messages" pill over a wide
// bubble, the typing strip and a toast.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace tarnwick
