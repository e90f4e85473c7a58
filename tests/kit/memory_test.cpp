// Per-id memory and boolean animations.
#include <gtest/gtest.h>

#include <cmath>

#include "support/driver.hpp"
#include "kit/anim.hpp"
#include "kit/memory.hpp"
#include "base/repaint.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

// Stores values under ids, runs frames and reads them back, then does the same for animations
// whose progress has to survive between frames. Stored values belong to the driver's context, so a
// driver must exist before anything is remembered or recalled. The animation tests also check when
// another frame is wanted, by emptying the queue of repaint requests before the frame under test
// and looking into it afterwards.
TEST(Memory, KeepsTypedValuesPerIdUntilForgotten) {
    test::Driver d;
    const kit::Id a = kit::id_of("messages"), b = kit::id_of(a, "row", 42);
    EXPECT_FALSE(kit::recall_float(a));
    kit::remember_float(a, 12.5f);
    kit::remember_rect(b, ImRect(1, 2, 3, 4));
    d.frames(2);  // kept across frames
    EXPECT_EQ(kit::recall_float(a), 12.5f);
    ASSERT_TRUE(kit::recall_rect(b));
    EXPECT_EQ(kit::recall_rect(b)->Max.y, 4);
    // The type is part of the match: asking for another one gives nothing, not the float's bits or
    // a converted number.
    EXPECT_FALSE(kit::recall<int>(a)) << "a float read back as an int";
    EXPECT_NE(kit::id_of(a, "row", 42), kit::id_of(a, "row", 43));
    EXPECT_NE(kit::id_of(a, "row"), kit::id_of(a, "rows"));
    kit::forget(a);
    EXPECT_FALSE(kit::recall_float(a));
    // The id of b was derived from a, but forgetting a removes a's value alone, not those of ids
    // built on it.
    EXPECT_TRUE(kit::recall_rect(b));
}

TEST(Memory, BelongsToItsContext) {
    const kit::Id a = kit::id_of("side-list");
    {
        // The inner scope ends this driver before the second starts, so the same id is then looked
        // up in a new context.
        test::Driver first;
        kit::remember_float(a, 1.f);
    }
    test::Driver second;
    EXPECT_FALSE(kit::recall_float(a));
}

TEST(Animation, BoolMovesOverItsDurationWithRepaintsAndStartsAtTheTarget) {
    test::Driver d;
    bool target = false;
    // Outside the range 0 to 1, so the first check cannot pass unless the animation wrote a value.
    float value = -1;
    const kit::Id id = kit::id_of("switch-knob");
    // A step of 0.05 s over a duration of 0.2 s moves the value by 0.25 a frame, which gives the
    // numbers below.
    d.set_step(0.05);
    d.set_screen([&] { value = kit::animate_bool(id, target, 0.2f); });
    d.frame();
    EXPECT_FLOAT_EQ(value, 0.f) << "the first frame starts at the target";
    target = true;
    // Taking all requests up to the latest possible time empties the queue, so the one found after
    // the next frame was made by that frame.
    repaint::take_due(repaint::Clock::time_point::max());
    d.frame();
    EXPECT_NEAR(value, 0.25f, 1e-4);
    EXPECT_TRUE(repaint::take_due(repaint::Clock::time_point::max()));
    d.frames(2);
    EXPECT_NEAR(value, 0.75f, 1e-4);
    // The value is at 0.75 and falls by one step to 0.5. A restart from the end would give 0.75
    // again.
    target = false;  // turning back from where it is
    d.frame();
    EXPECT_NEAR(value, 0.5f, 1e-4);
    // More frames than needed: two reach 0, and the others show that the value stops there and
    // does not go below.
    d.frames(10);
    EXPECT_FLOAT_EQ(value, 0.f);
    repaint::take_due(repaint::Clock::time_point::max());
    d.frame();
    EXPECT_FALSE(repaint::take_due(repaint::Clock::time_point::max())) << "still asking for frames at rest";
}

// An animation drawn in steps asks for the frame where the step changes:
// not before it (that frame would draw the same pixels) and not much after.
TEST(Animation, TheNextStepIsWhereTheDrawingChangesWithinTheHorizon) {
    struct Case {
        const char* what;
        // Maps a time to the step drawn then. Two times with the same level draw the same picture.
        std::function<long(double)> level;
        double now, horizon;
        std::optional<double> next;
    };
    const Case cases[] = {
        {"tenths", [](double t) { return std::lround(std::floor(t * 10)); }, 0.05, 1, 0.1},
        {"at rest", [](double) { return 3L; }, 0.05, 2, std::nullopt},
        {"beyond the horizon", [](double t) { return std::lround(std::floor(t / 2)); }, 0.1, 1, std::nullopt},
        {"a blink of 10 ms", [](double t) { return t >= 0.3 && t < 0.31 ? 1L : 0L; }, 0.0, 1, 0.3},
        {"just before a step", [](double t) { return std::lround(std::floor(t * 10)); }, 0.0999, 1, 0.1},
    };
    for (const Case& c : cases) {
        const auto next = kit::next_step(c.level, c.now, c.horizon);
        // Must stop the test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(next.has_value(), c.next.has_value()) << c.what;
        if (!next) continue;
        // No tolerance on this side, but 2 ms on the other. For "tenths" from 0.05 the level is 0
        // until 0.1, so an answer from 0.1 up to just under 0.102 passes. The 10 ms blink must be
        // found as closely, so a search in coarse strides would miss it.
        EXPECT_GE(*next, *c.next) << c.what << ": a frame then still draws the old step";
        EXPECT_LT(*next, *c.next + 0.002) << c.what;
        EXPECT_NE(c.level(*next), c.level(c.now)) << c.what;
    }
}

}  // namespace
}  // namespace tarnwick
