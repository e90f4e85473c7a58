// Per-id memory and boolean animations.
#include <gtest/gtest.h>

#include "support/driver.hpp"
#include "ui/kit/anim.hpp"
#include "ui/kit/memory.hpp"
#include "base/repaint.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

TEST(Memory, KeepsTypedValuesPerIdUntilForgotten) {
    test::Driver d;
    // The second id is built from the first plus a name and a number, yet it is an entry of its
    // own: forgetting the parent further down leaves the row's rectangle in place.
    const kit::Id a = kit::id_of("messages"), b = kit::id_of(a, "row", 42);
    EXPECT_FALSE(kit::recall_float(a));
    kit::remember_float(a, 12.5f);
    kit::remember_rect(b, ImRect(1, 2, 3, 4));
    d.frames(2);  // kept across frames
    EXPECT_EQ(kit::recall_float(a), 12.5f);
    ASSERT_TRUE(kit::recall_rect(b));
    EXPECT_EQ(kit::recall_rect(b)->Max.y, 4);
    // A value is returned only as the type it was stored with; asking for another type gives an
    // empty optional, not a converted number.
    EXPECT_FALSE(kit::recall<int>(a)) << "a float read back as an int";
    EXPECT_NE(kit::id_of(a, "row", 42), kit::id_of(a, "row", 43));
    EXPECT_NE(kit::id_of(a, "row"), kit::id_of(a, "rows"));
    kit::forget(a);
    EXPECT_FALSE(kit::recall_float(a));
    EXPECT_TRUE(kit::recall_rect(b));
}

TEST(Memory, BelongsToItsContext) {
    // The id is made before either driver exists, so both contexts are asked for the very same one
    // and only the memory differs.
    const kit::Id a = kit::id_of("side-list");
    {
        test::Driver first;
        kit::remember_float(a, 1.f);
    }
    test::Driver second;
    EXPECT_FALSE(kit::recall_float(a));
}

TEST(Animation, BoolMovesOverItsDurationWithRepaintsAndStartsAtTheTarget) {
    test::Driver d;
    bool target = false;
    float value = -1;
    const kit::Id id = kit::id_of("switch-knob");
    // A step of 0.05 s against a duration of 0.2 s moves the value by a quarter per frame, which
    // gives the 0.25, 0.75 and 0.5 below.
    d.set_step(0.05);
    d.set_screen([&] { value = kit::animate_bool(id, target, 0.2f); });
    d.frame();
    EXPECT_FLOAT_EQ(value, 0.f) << "the first frame starts at the target";
    target = true;
    // Requests left over from earlier frames are taken out first, so the check after the next
    // frame sees only what the running animation asked for.
    repaint::take_due(repaint::Clock::time_point::max());
    d.frame();
    EXPECT_NEAR(value, 0.25f, 1e-4);
    EXPECT_TRUE(repaint::take_due(repaint::Clock::time_point::max()));
    d.frames(2);
    EXPECT_NEAR(value, 0.75f, 1e-4);
    target = false;  // turning back from where it is
    d.frame();
    EXPECT_NEAR(value, 0.5f, 1e-4);
    // Two frames would finish the way from 0.5 to 0. The rest let the animation settle before the
    // queue is emptied and checked again.
    d.frames(10);
    EXPECT_FLOAT_EQ(value, 0.f);
    repaint::take_due(repaint::Clock::time_point::max());
    d.frame();
    EXPECT_FALSE(repaint::take_due(repaint::Clock::time_point::max())) << "still asking for frames at rest";
}

}  // namespace
}  // namespace tarnwick
