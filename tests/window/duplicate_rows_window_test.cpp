// A service whose history page holds one message id twice: both rows are
// drawn, and each is a row of its own: resting on one shows one toolbar,
// beside it, and not a second one over the other row.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include "support/rig.hpp"
#include "support/rig_toolbar.hpp"
#include "support/seeds.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

std::string seed() {
    nlohmann::json s = test::ada_and_brook(false);
    s["messages"].push_back({{"room", 1}, {"from", "brook"}, {"id", "m-twice"}, {"ts", "2026-12-20T09:00:00Z"}, {"text", "Said twice"}});
    s["messages"].push_back({{"room", 1}, {"from", "ada"}, {"id", "m-between"}, {"ts", "2026-12-20T09:01:00Z"}, {"text", "A line between"}});
    return s.dump();
}

std::vector<test::RigWidget> all(test::RigClient& c, const std::string& label) {
    std::vector<test::RigWidget> out;
    for (const auto& w : c.log())
        if (w.label == label) out.push_back(w);
    return out;
}

TEST(DuplicateRowsWindow, EachRowOfARepeatedIdHasItsOwnToolbar) {
    test::RigWorld world(seed());
    ASSERT_TRUE(world.error.empty()) << world.error;
    // The service's page repeats the first line, id and all, after the second.
    world.service->with_model([](local_service::Model& m) {
        auto* room = m.room(1);
        auto again = room->lines.front();
        again.ts = "2026-12-20T09:02:00Z";
        room->lines.push_back(again);
    });
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada && ada->open_room(1));
    ASSERT_TRUE(ada->wait("A line between", 15s));
    // Both rows, once the list stands still.
    std::vector<test::RigWidget> rows;
    for (int i = 0; i < 100; ++i) {
        auto now = all(*ada, "Said twice");
        const bool still = now.size() == 2 && rows.size() == 2 && now[0].y0 == rows[0].y0 && now[1].y0 == rows[1].y0;
        rows = std::move(now);
        if (still) break;
    }
    ASSERT_EQ(rows.size(), 2u) << "both rows of the repeated id are drawn";

    const auto react = test::rest_on(*ada, "Said twice");
    ASSERT_TRUE(react) << "no toolbar came beside the row the pointer rests on";
    // Over several frames: a toolbar shared by the two rows would come and
    // go with each of them.
    for (int frame = 0; frame < 12; ++frame) {
        const auto reacts = all(*ada, "React");
        ASSERT_EQ(reacts.size(), 1u) << "toolbars drawn at frame " << frame;
        EXPECT_LT(std::abs(reacts[0].y0 - react->y0), 1.f) << "the toolbar moved away from its row";
        ASSERT_TRUE(ada->ok(fmt::format("wheel 0 @{},{}", (rows[0].x0 + rows[0].x1) * 0.5f,
                                        (rows[0].y0 + rows[0].y1) * 0.5f)));
    }
    for (const char* palette : {"light", "midnight"}) {
        ASSERT_TRUE(ada->theme(palette));
        ASSERT_TRUE(ada->shot(fmt::format("duplicate-rows-toolbar-{}", palette)));
    }

    // The other row, rested on, has its toolbar; the first one's goes.
    const auto second = rows[1];
    ASSERT_TRUE(ada->ok(fmt::format("wheel 0 @{},{}", (second.x0 + second.x1) * 0.5f, (second.y0 + second.y1) * 0.5f)));
    bool moved = false;
    for (int i = 0; i < 100 && !moved; ++i) {
        const auto reacts = all(*ada, "React");
        moved = reacts.size() == 1 && reacts[0].enabled && reacts[0].y0 >= second.y0 - 20 && reacts[0].y1 <= second.y1 + 20;
    }
    EXPECT_TRUE(moved) << "the second row's own toolbar never came alone";

    // Narrow, a tap on one row brings its toolbar only.
    ASSERT_TRUE(ada->size(560, 780));
    auto narrow = ada->settled("Said twice");
    ASSERT_TRUE(narrow);
    ASSERT_TRUE(ada->click_at(*narrow));
    bool one = false;
    for (int i = 0; i < 100 && !one; ++i) one = all(*ada, "React").size() == 1;
    EXPECT_TRUE(one) << "tapping one row brought toolbars for both";
    for (const char* palette : {"light", "midnight"}) {
        ASSERT_TRUE(ada->theme(palette));
        ASSERT_TRUE(ada->shot(fmt::format("duplicate-rows-narrow-{}", palette)));
    }
}

}  // namespace
}  // namespace tarnwick
