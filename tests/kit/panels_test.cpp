// Panels carved from the window, content-sized panels settling, floating
// areas in front, and rows laid out right-to-left, centred and wrapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/driver.hpp"
#include "support/kit_fixtures.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "base/repaint.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

// A fixed-size item that shows up in the widget log.
ImRect block(std::string_view label, ImVec2 size) {
    // The rectangle comes from the layout, so the block lands wherever the enclosing panel or area
    // puts its next item. The id is hashed from the label, so labels must differ within one
    // screen.
    ImRect r = kit::allocate(size);
    kit::interact(kit::id_of(label), r, kit::Sense::Hover, {kit::Role::Label, label});
    return r;
}

// Drives a panel that is given no size, so its width has to come from what its body allocates, and
// the central area has to follow whatever that width turns out to be.
TEST(Panels, ASidePanelSizedByItsContentSettlesWithinTwoFrames) {
    test::Driver d({800, 600});
    float content_width = 137;
    ImRect side, central;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        kit::Frame f;
        // The first two numbers are the left and right margins: content 137 wide gives a panel of
        // 10 + 137 + 14 = 161. They differ so that swapping the sides would show up in the item's
        // x.
        f.margin = {10, 14, 8, 8};
        kit::begin_panel(kit::id_of("side-list"), kit::Side::Left, f);
        block("side-item", {content_width, 30});
        // Narrower by 40 on purpose: the panel must take the widest item's width, not the last
        // one's.
        block("side-item-2", {content_width - 40, 30});
        side = kit::end_panel();
        kit::begin_central(kit::id_of("conversation"));
        // Read before the block is allocated, so it is the whole area the side panel left over.
        central = kit::free_rect();
        block("central-item", {50, 50});
        kit::end_central();
        kit::end_screen();
    });
    // Grows first and then shrinks below the starting width, so a panel that only ever widened
    // would fail at 90.
    for (float width : {137.f, 260.f, 90.f}) {
        content_width = width;
        d.frames(2);
        EXPECT_FLOAT_EQ(side.GetWidth(), width + 24) << "content " << width;
        EXPECT_FLOAT_EQ(side.Min.x, 0);
        EXPECT_FLOAT_EQ(central.Min.x, side.Max.x);
        EXPECT_FLOAT_EQ(central.Max.x, 800);
        EXPECT_FLOAT_EQ(d.find("side-item")->rect.Min.x, 10) << "the inner margin";
        // Settled: the next frame asks for nothing more.
        repaint::take_due(repaint::Clock::time_point::max());
        // Requests left from the settling frames were taken just above, so the check below sees
        // only what this one frame asks for.
        d.frame();
        EXPECT_FALSE(repaint::take_due(repaint::Clock::time_point::max()));
    }
}

// Each panel takes its strip from what earlier calls left, so the call order decides the
// positions. Swapping the two bottom panels would put the composer against the window's edge.
TEST(Panels, CarvedInCallOrderWithTheFirstBottomPanelAtTheVeryBottom) {
    test::Driver d({600, 400});
    ImRect header, retry, composer, list;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        kit::begin_panel(kit::id_of("header"), kit::Side::Top, {}, 56.f);
        header = kit::end_panel();
        // No size is passed, unlike the other two panels, so the height is measured: 26 for the
        // block plus 10 above and 10 below gives 46.
        kit::begin_panel(kit::id_of("ws-retry-bar"), kit::Side::Bottom, {.margin = kit::Margin::xy(16, 10)});
        block("retry", {60, 26});
        retry = kit::end_panel();
        kit::begin_panel(kit::id_of("composer"), kit::Side::Bottom, {}, 80.f);
        composer = kit::end_panel();
        kit::begin_central(kit::id_of("list"));
        list = kit::end_central();
        kit::end_screen();
    });
    d.frames(2);
    EXPECT_FLOAT_EQ(header.Min.y, 0);
    EXPECT_FLOAT_EQ(header.Max.y, 56);
    EXPECT_FLOAT_EQ(retry.Max.y, 400);
    EXPECT_FLOAT_EQ(retry.GetHeight(), 46);
    EXPECT_FLOAT_EQ(composer.Max.y, retry.Min.y);
    EXPECT_FLOAT_EQ(composer.GetHeight(), 80);
    // The central area gets the remainder: 400 - 56 - 46 - 80 = 218.
    EXPECT_FLOAT_EQ(list.GetHeight(), 400 - 56 - 46 - 80);
}

// The point pressed, (170, 130), lies in both areas: under spans (100, 100) to (300, 200), front
// (150, 120) to (210, 160). Only stacking order and the input flag can decide who gets the click.
TEST(Areas, LaterAreasStandInFrontAndAnAreaWithoutInputLetsThePointerThrough) {
    test::Driver d({600, 400});
    int under_clicks = 0, front_clicks = 0;
    bool front_input = true;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        kit::end_screen();
        kit::begin_area(kit::id_of("under"), {100, 100});
        if (test::fixture_button("Under", {200, 100}).clicked) ++under_clicks;
        kit::end_area();
        // The flag is captured by reference, so changing it in the test body takes effect from the
        // next frame drawn.
        kit::begin_area(kit::id_of("front"), {150, 120}, {}, front_input);
        if (test::fixture_button("Front", {60, 40}).clicked) ++front_clicks;
        kit::end_area();
    });
    d.frames(3);
    auto front = kit::area_rect(kit::id_of("front"));
    ASSERT_TRUE(front);
    EXPECT_FLOAT_EQ(front->GetWidth(), 60) << "an area is as large as its content";
    EXPECT_FLOAT_EQ(front->GetHeight(), 40);
    d.press_at({170, 130});
    EXPECT_EQ(front_clicks, 1);
    EXPECT_EQ(under_clicks, 0);
    front_input = false;
    d.frames(2);
    // A press sooner would be the second half of a double-click whose first
    // went to the front area.
    d.advance(1.0);
    d.press_at({170, 130});
    EXPECT_EQ(under_clicks, 1) << "an area without input still caught the pointer";
}

// Both lists are in call order, not left to right, and must be equally long. The last item must
// sit on the lowest line, because the row's expected height is taken from it.
struct RowCase {
    kit::RowLayout layout;
    float width;
    std::vector<float> items;  // widths, all 20 high
    std::vector<ImVec2> expected;  // top-left corners relative to the row's origin
};

TEST(Rows, PlaceItemsByLayout) {
    const RowCase cases[] = {
        {kit::RowLayout::LeftToRight, 300, {50, 30, 40}, {{0, 0}, {60, 0}, {100, 0}}},
        {kit::RowLayout::RightToLeft, 300, {50, 30, 40}, {{250, 0}, {210, 0}, {160, 0}}},
        // 50 + 10 + 30 + 10 + 40 = 140 wide, centred in 300.
        {kit::RowLayout::Centred, 300, {50, 30, 40}, {{80, 0}, {140, 0}, {180, 0}}},
        // 100 + 10 + 100 fits in 250; the third goes on a new line, 20 + 5 down.
        {kit::RowLayout::Wrapping, 250, {100, 100, 100, 40}, {{0, 0}, {110, 0}, {0, 25}, {110, 25}}},
        // An item wider than the row still goes somewhere: alone on its line.
        {kit::RowLayout::Wrapping, 80, {120, 30}, {{0, 0}, {0, 25}}},
    };
    // A new driver for each case, since all of them use the same row id.
    for (const auto& c : cases) {
        test::Driver d({600, 400});
        std::vector<ImRect> got;
        ImRect covered;
        ImVec2 origin, after;
        d.set_screen([&] {
            kit::begin_screen(kit::id_of("screen"));
            // These rows set no spacing of their own and take it from the style: 10 between items,
            // 5 between lines. Right to left in 300, that gives 300 - 50 = 250, then 250 - 10 - 30
            // = 210, then 210 - 10 - 40 = 160.
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {10, 5});
            kit::space(30);
            origin = ImGui::GetCursorScreenPos();
            kit::begin_row(kit::id_of("row"), c.layout, {.width = c.width});
            // The screen is drawn several times while settling; only the last frame's rectangles
            // are kept.
            got.clear();
            for (float w : c.items) got.push_back(kit::row_item({w, 20}));
            covered = kit::end_row();
            // Must be read before the style is popped, because the gap of 5 expected below the row
            // belongs to the pushed spacing.
            after = ImGui::GetCursorScreenPos();
            ImGui::PopStyleVar();
            kit::end_screen();
        });
        d.settle();
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].Min.x - origin.x, c.expected[i].x) << "layout " << int(c.layout) << " item " << i;
            EXPECT_FLOAT_EQ(got[i].Min.y - origin.y, c.expected[i].y) << "layout " << int(c.layout) << " item " << i;
        }
        // The layout below the row moves on by the row's height.
        EXPECT_FLOAT_EQ(after.y, covered.Max.y + 5) << "layout " << int(c.layout);
        // For the four wrapped items the last one starts at 25, so the row is 45 high.
        EXPECT_FLOAT_EQ(covered.GetHeight(), c.expected.back().y + 20);
    }
}

TEST(Rows, ItemsAreCentredVerticallyInAGivenHeightAndDearImGuiWidgetsFollowTheRow) {
    test::Driver d({600, 400});
    ImRect small, button, imgui_button;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        kit::begin_row(kit::id_of("bar"), kit::RowLayout::RightToLeft, {.spacing = 12, .height = 40});
        // Centred in the height of 40: (40 - 10) / 2 = 15, and for the 26 high item below (40 -
        // 26) / 2 = 7.
        small = kit::row_item({30, 10});
        button = kit::row_item({80, 26});
        // Drawn into the place the row item just reserved, not after it, which is why both
        // rectangles must start at the same point. The sizes are kept equal for that reason.
        ImGui::Button("Retry", {80, 26});
        imgui_button = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
        kit::end_row();
        kit::end_screen();
    });
    d.frames(2);
    EXPECT_FLOAT_EQ(small.Min.y, 15);
    EXPECT_FLOAT_EQ(button.Min.y, 7);
    EXPECT_FLOAT_EQ(button.Max.x, small.Min.x - 12);
    EXPECT_FLOAT_EQ(imgui_button.Min.x, button.Min.x);
    EXPECT_FLOAT_EQ(imgui_button.Min.y, button.Min.y);
}

TEST(Rows, ARowNestedAfterAnItemEndsAtTheParentsRightEdge) {
    test::Driver d({600, 400});
    ImRect heading, button, parent;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        kit::begin_row(kit::id_of("header"), kit::RowLayout::LeftToRight, {.spacing = 9, .width = 300});
        heading = kit::row_item({100, 20});
        // Given no width, so it must fill what is left after the heading and the gap: 300 - 100 -
        // 9 = 191. Forgetting the gap would put its right edge at 309.
        kit::begin_row(kit::id_of("actions"), kit::RowLayout::RightToLeft);
        button = kit::row_item({60, 20});
        kit::end_row();
        parent = kit::end_row();
        kit::end_screen();
    });
    d.frames(2);
    EXPECT_FLOAT_EQ(button.Max.x, parent.Max.x) << "the nested row ran past its parent by the gap";
    EXPECT_GT(button.Min.x, heading.Max.x);
}

}  // namespace
}  // namespace tarnwick
