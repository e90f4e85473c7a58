// Scroll areas: stick-to-end, scrolling a rectangle into view, the initial
// offset, animation, rows put above what is shown, and the overlay bar, on a
// list of fixed-height rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/driver.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "base/repaint.hpp"
#include "kit/scroll.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

constexpr float k_row = 20;

struct ListScreen {
    int rows = 5;
    int first = 0;  // the first row's number in its label
    kit::ScrollOptions options;
    std::optional<int> bring;  // row to scroll into view this frame
    std::optional<float> go_to;  // offset asked for every frame (as a list following its end does)
    kit::Align align = kit::Align::Centre;
    bool animate = true;
    kit::ScrollOutput out;
    float wheel_points = 0;
    std::vector<ImRect> rects;
    float row_width = 0;

    void draw() {
        kit::begin_screen(kit::id_of("screen"));
        wheel_points = kit::scroll_delta().y;
        kit::space(40);
        options.max_height = 200;
        kit::begin_scroll(kit::id_of("messages"), options);
        options.offset.reset();
        options.shift = 0;
        options.content.reset();
        rects.clear();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
        for (int i = 0; i < rows; ++i) {
            row_width = kit::available().x;
            ImRect r = kit::allocate({row_width, k_row});
            std::string label = "row-" + std::to_string(first + i);
            kit::interact(kit::id_of(label), r, kit::Sense::Hover, {kit::Role::Label, label});
            rects.push_back(r);
        }
        ImGui::PopStyleVar();
        if (bring) kit::scroll_to_rect(rects[*bring], align, animate);
        if (go_to) kit::scroll_to(*go_to, animate);
        bring.reset();
        out = kit::end_scroll();
        kit::end_screen();
    }
    float max() const { return out.content_size.y - out.visible.GetHeight(); }
};

struct ScrollTest : ::testing::Test {
    test::Driver d{{400, 400}};
    ListScreen s;
    void SetUp() override { d.set_screen([this] { s.draw(); }); }
};

TEST_F(ScrollTest, StickToEndHoldsWhileContentGrowsAndLetsGoWhenTheUserScrollsUp) {
    s.options.stick_to_end = true;
    d.settle();
    EXPECT_FLOAT_EQ(s.out.offset, 0);
    EXPECT_FLOAT_EQ(s.out.visible.GetHeight(), 200);
    for (int rows : {30, 31, 45, 80}) {
        s.rows = rows;
        d.frames(2);
        EXPECT_FLOAT_EQ(s.out.content_size.y, rows * k_row);
        EXPECT_FLOAT_EQ(s.out.offset, s.max()) << rows << " rows";
        EXPECT_TRUE(s.out.at_end);
    }
    // One notch up: the user's scrolling ends the stick at once.
    d.wheel(1, s.out.visible.GetCenter());
    EXPECT_TRUE(s.out.user_scrolled);
    const float held = s.out.offset;
    EXPECT_FLOAT_EQ(held, s.max() - 50);
    s.rows = 120;
    d.settle();
    EXPECT_FLOAT_EQ(s.out.offset, held) << "still following the end after the user scrolled up";
    EXPECT_FALSE(s.out.at_end);
    // Back at the end by the user's own scrolling, it follows again.
    d.wheel(-100, s.out.visible.GetCenter());
    EXPECT_TRUE(s.out.at_end);
    s.rows = 130;
    d.settle();
    EXPECT_FLOAT_EQ(s.out.offset, s.max());
}

TEST_F(ScrollTest, WithoutStickToEndGrowthLeavesTheOffset) {
    d.settle();
    s.rows = 50;
    d.settle();
    EXPECT_FLOAT_EQ(s.out.offset, 0);
}

TEST_F(ScrollTest, ScrollIntoViewAlignsTheTarget) {
    s.rows = 100;
    d.settle();
    struct Case {
        int row;
        kit::Align align;
        bool animate;
        const char* where;  // "centre", "top", "bottom", "start", "end"
    } cases[] = {
        {60, kit::Align::Centre, true, "centre"},
        {30, kit::Align::Centre, false, "centre"},
        {1, kit::Align::Centre, true, "start"},   // cannot be centred: the list starts there
        {99, kit::Align::Centre, true, "end"},
        {50, kit::Align::Start, false, "top"},
        {70, kit::Align::End, false, "bottom"},
    };
    for (const auto& c : cases) {
        s.bring = c.row;
        s.align = c.align;
        s.animate = c.animate;
        d.frame();
        d.settle(40);
        const ImRect& r = s.rects[c.row];
        const ImRect& v = s.out.visible;
        std::string w = c.where;
        if (w == "centre") {
            EXPECT_NEAR(r.GetCenter().y, v.GetCenter().y, 0.5f) << "row " << c.row;
        }
        if (w == "top") {
            EXPECT_NEAR(r.Min.y, v.Min.y, 0.5f) << "row " << c.row;
        }
        if (w == "bottom") {
            EXPECT_NEAR(r.Max.y, v.Max.y, 0.5f) << "row " << c.row;
        }
        if (w == "start") {
            EXPECT_FLOAT_EQ(s.out.offset, 0) << "row " << c.row;
        }
        if (w == "end") {
            EXPECT_FLOAT_EQ(s.out.offset, s.max()) << "row " << c.row;
        }
    }
}

TEST_F(ScrollTest, AnimatedScrollMovesThroughIntermediateOffsetsAndAsksForFrames) {
    s.rows = 100;
    d.settle();
    s.bring = 80;
    d.frame();
    repaint::take_due(repaint::Clock::time_point::max());
    d.frames(3);  // 3 of the animation's 15 frames
    EXPECT_GT(s.out.offset, 0);
    EXPECT_LT(s.out.offset, 80 * k_row);
    EXPECT_TRUE(repaint::take_due(repaint::Clock::time_point::max())) << "no repaint while moving";
    d.settle(40);
    EXPECT_NEAR(s.rects[80].GetCenter().y, s.out.visible.GetCenter().y, 0.5f);
}

// A list that follows its end asks for it every frame: once there, that asks
// for no more frames, whether the goal lies at the end, beyond it or before
// the start.
TEST_F(ScrollTest, AGoalTheAreaStandsAtAsksForNoFrame) {
    s.rows = 100;
    d.settle();
    for (bool animate : {false, true}) {
        for (float goal : {1000.f, 1e9f, 1500.f, -20.f}) {
            SCOPED_TRACE(testing::Message() << "goal " << goal << (animate ? ", animated" : ""));
            s.animate = animate;
            s.go_to = goal;
            d.settle(40);
            EXPECT_NEAR(s.out.offset, std::clamp(goal, 0.f, s.max()), 0.5f);
            repaint::take_due(repaint::Clock::time_point::max());
            d.frame();
            EXPECT_FALSE(repaint::take_due(repaint::Clock::time_point::max())) << "a frame asked for at the goal";
        }
    }
}

// Rows put above, with the shift and the new content height given in the
// frame they appear in.
TEST_F(ScrollTest, AShiftKeepsWhatIsShownStillAndMovesAPendingMoveWithIt) {
    struct Case {
        const char* name;
        int bring;      // a row scrolled to before the rows come (-1: none)
        bool animate;
        int moving;     // frames of the move run before the rows come
        float notches;  // a wheel step in the frame they come
    } cases[] = {
        {"at rest", -1, false, 0, 0},
        {"with a wheel step", -1, false, 0, 1},
        {"with a jump asked for", 5, false, 0, 0},
        {"half way through an animation", 5, true, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Driver drv{{400, 400}};
        ListScreen l;
        l.rows = 30;
        l.first = 100;
        l.options.offset = 400;  // the end
        drv.set_screen([&] { l.draw(); });
        drv.settle();
        ASSERT_FLOAT_EQ(l.out.offset, 400);
        if (c.bring >= 0) {
            l.bring = c.bring;
            l.animate = c.animate;
            drv.frame();
            drv.frames(c.moving);
        }
        drv.move_to(l.out.visible.GetCenter());
        const float y = drv.find("row-125")->rect.Min.y;
        l.first -= 40;
        l.rows += 40;
        l.options.shift = 40 * k_row;
        l.options.content = l.rows * k_row;
        if (c.notches != 0) {
            drv.wheel(c.notches);
            EXPECT_NEAR(drv.find("row-125")->rect.Min.y, y + c.notches * kit::k_wheel_points, 0.5f)
                << "the wheel was bounded by the old content";
        } else if (c.bring < 0) {
            drv.frame();
            EXPECT_NEAR(drv.find("row-125")->rect.Min.y, y, 0.5f);
            drv.settle();
            EXPECT_NEAR(drv.find("row-125")->rect.Min.y, y, 0.5f);
        } else {
            drv.settle(40);
            const auto* target = drv.find("row-" + std::to_string(100 + c.bring));
            ASSERT_TRUE(target);
            EXPECT_NEAR(target->rect.GetCenter().y, l.out.visible.GetCenter().y, 0.5f) << "the move lost its row";
        }
    }
}

TEST_F(ScrollTest, InitialOffsetAppliesOnceEvenToANewArea) {
    s.rows = 100;
    s.options.offset = 300;
    d.settle();
    EXPECT_FLOAT_EQ(s.out.offset, 300);
    EXPECT_NEAR(s.rects[15].Min.y, s.out.visible.Min.y, 0.5f);
    d.wheel(-1, s.out.visible.GetCenter());
    EXPECT_FLOAT_EQ(s.out.offset, 350) << "the offset was applied again";
    // On an area that already knows its content it applies in its own frame.
    s.options.offset = 100;
    d.frame();
    EXPECT_FLOAT_EQ(s.out.offset, 100);
}

TEST_F(ScrollTest, OverlayBarTakesNoWidthAndDragsTheList) {
    s.rows = 100;
    d.settle();
    EXPECT_FLOAT_EQ(s.row_width, s.out.visible.GetWidth());
    const ImRect v = s.out.visible;
    d.move_to({v.Max.x - 4, v.Min.y + 10});
    d.mouse_down();
    d.move_to({v.Max.x - 4, v.Max.y + 50});
    d.move_to({v.Max.x - 4, v.Max.y + 60});
    d.mouse_up();
    d.settle();
    EXPECT_FLOAT_EQ(s.out.offset, s.max());
}

TEST_F(ScrollTest, WheelGoesToTheAreaUnderThePointerOnly) {
    s.rows = 100;
    d.settle();
    d.wheel(-1, {200, 20});  // above the area
    EXPECT_EQ(kit::last_scroll_time(), d.time()) << "the frame input's last scroll time";
    d.frame();
    EXPECT_FLOAT_EQ(s.out.offset, 0);
    d.wheel(-1, s.out.visible.GetCenter());
    EXPECT_FLOAT_EQ(s.out.offset, 50);
    EXPECT_FLOAT_EQ(s.wheel_points, -50);
    d.frame();
    EXPECT_FLOAT_EQ(s.wheel_points, 0);
    EXPECT_LT(kit::last_scroll_time(), d.time());
}

}  // namespace
}  // namespace tarnwick
