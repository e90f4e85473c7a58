// Interaction on hand-drawn widgets and the widget log the tests read.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "support/driver.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

// Draws a row with a button over it, a button that can be disabled and one that can be left out;
// the first three tests drive it with the mouse and read the results back. The counters add up
// over all frames drawn, while the stored response is replaced in each one, so it describes the
// last frame only. Widgets are found by label in the log of the last frame, so a frame must have
// run before a click or lookup. The remaining tests bring their own screens for hover text and
// automatic ids.
struct Screen {
    bool enabled = false;
    bool show_second = true;
    int clicks = 0, row_hovered = 0, button_hovered = 0;
    kit::Response disabled;

    void draw() {
        kit::begin_screen(kit::id_of("screen"));
        // A hover-sensing row with a button drawn over it.
        ImVec2 at = ImGui::GetCursorScreenPos();
        ImRect row(at, {at.x + 300, at.y + 40});
        // The row comes first and senses hover only, so it has no claim on the press that the
        // button drawn over it should get.
        auto r = kit::interact(kit::id_of("row"), row, kit::Sense::Hover, {kit::Role::Area, "Row"});
        // Lies wholly inside the row: x 200 to 290 of 300 and y 5 to 35 of 40. A pointer on the
        // button is therefore over both.
        ImRect b({at.x + 200, at.y + 5}, {at.x + 290, at.y + 35});
        auto button = kit::interact(kit::id_of("react"), b, kit::Sense::Click, {kit::Role::Button, "React"});
        // A bool adds 0 or 1, so this counts the frames in which the row was hovered.
        row_hovered += r.hovered;
        button_hovered += button.hovered;
        clicks += button.clicked;
        // The two rectangles above were placed by hand and took no room in the layout. This
        // reserves the row's space, so the next widget starts below it and not on top of it.
        kit::allocate({300, 40});
        disabled = kit::interact(kit::id_of("sign-in"), kit::allocate({120, 30}), kit::Sense::Click,
                                 {kit::Role::Button, "Sign in"}, enabled);
        if (show_second) kit::interact(kit::id_of("second"), kit::allocate({120, 30}), kit::Sense::Click,
                                       {kit::Role::Button, "Second"});
        kit::end_screen();
    }
};

TEST(Interact, AButtonOverAHoverSensingRowGetsTheClickAndBothAreHovered) {
    test::Driver d;
    Screen s;
    d.set_screen([&] { s.draw(); });
    d.frames(2);
    ASSERT_TRUE(d.click("React"));
    // Exactly one: the press must be reported in a single frame, although several frames may pass
    // during the click.
    EXPECT_EQ(s.clicks, 1);
    EXPECT_GT(s.row_hovered, 0);
    EXPECT_GT(s.button_hovered, 0);
}

TEST(Interact, ADisabledWidgetSensesHoverButNeverAClick) {
    test::Driver d;
    Screen s;
    d.set_screen([&] { s.draw(); });
    d.frames(2);
    const auto* e = d.find("Sign in");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->enabled);
    // The entry's rectangle is read before the move, while the log it came from is still that of
    // the last frame.
    d.move_to(e->rect.GetCenter());
    EXPECT_TRUE(s.disabled.hovered);
    d.mouse_down();
    d.mouse_up();
    EXPECT_FALSE(s.disabled.clicked);
    s.enabled = true;
    // Lets the widget draw once as enabled before it is pressed.
    d.frame();
    // The widget became another since the last press: a press sooner would
    // be the second half of a double-click.
    d.advance(1.0);
    d.mouse_down();
    d.mouse_up();
    EXPECT_TRUE(s.disabled.clicked);
}

TEST(Interact, TheLogHoldsExactlyTheLastFramesWidgetsInDrawingOrder) {
    test::Driver d;
    Screen s;
    d.set_screen([&] { s.draw(); });
    d.frames(3);
    const auto& log = kit::widget_log();
    // Four calls to interact make four entries; the plain allocate for the row's space adds none.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].label, "Row");
    EXPECT_EQ(log[0].role, kit::Role::Area);
    EXPECT_EQ(log[1].label, "React");
    EXPECT_EQ(log[1].id, kit::id_of("react"));
    EXPECT_EQ(log[2].rect.GetWidth(), 120);
    EXPECT_EQ(kit::role_name(log[3].role), "button");
    s.show_second = false;
    // One frame is enough to drop the entry, since nothing of an earlier frame may stay in the
    // log. Lookup and click by label then both fail.
    d.frame();
    EXPECT_EQ(kit::widget_log().size(), 3u);
    EXPECT_FALSE(d.find("Second"));
    EXPECT_FALSE(d.click("Second"));
}

TEST(Interact, HoverTextShowsAfterItsDelayOnly) {
    test::Driver d;
    bool tooltip = false;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        auto r = kit::interact(kit::id_of("back"), kit::allocate({34, 34}), kit::Sense::Click, {kit::Role::Button, "Back"});
        kit::hover_text(r, "Back", 0.5f);
        kit::end_screen();
        // This is Dear ImGui's internal name for its first tooltip window. The window is null
        // until a tooltip has been shown and continues to exist after it is hidden, so Active is
        // needed as well.
        ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
        tooltip = w && w->Active;
    });
    d.frame();
    d.move_to({17, 17});
    d.frames(10);  // 1/6 s
    EXPECT_FALSE(tooltip);
    // Together with the ten frames this passes the delay: about 0.17 + 0.5 = 0.67 s against 0.5 s.
    d.advance(0.5);
    d.frames(2);
    EXPECT_TRUE(tooltip);
    d.move_to({200, 200});
    d.frame();
    EXPECT_FALSE(tooltip);
}

// A label the service left empty (a file with no name, say) must not name
// the window itself, which Dear ImGui refuses as an item's id.
TEST(Interact, AnEmptyLabelGetsAnIdOfItsOwnTwiceInAFrame) {
    test::Driver d;
    kit::Id window = 0, first = 0, second = 0;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        // Dear ImGui hashes a label with the window's id as seed, and an empty label leaves the
        // seed unchanged. Without special care the result would be this very id.
        window = ImGui::GetCurrentWindow()->ID;
        first = kit::auto_id("");
        second = kit::auto_id("");
        kit::end_screen();
    });
    d.frames(1);
    EXPECT_NE(first, window);
    EXPECT_NE(second, window);
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace tarnwick
