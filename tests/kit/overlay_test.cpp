// Modals and popups on small fixture screens, driven headless.
#include <gtest/gtest.h>

#include "support/driver.hpp"
#include "support/kit_fixtures.hpp"
#include "kit/input.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"
#include "kit/panels.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;
using test::fixture_button;
using test::fixture_label;

struct ModalScreen {
    bool open = true;
    bool inner_takes_escape = false;
    int behind_clicks = 0, inside_clicks = 0;

    void draw() {
        kit::begin_screen(kit::id_of("screen"));
        if (fixture_button("Behind", {120, 30}).clicked) ++behind_clicks;
        kit::end_screen();
        if (!open) return;
        kit::ModalOptions o;
        o.width = 300;
        o.frame.fill = kit::rgba(0x15132eff);
        o.frame.margin = kit::Margin::all(16);
        kit::begin_modal(kit::id_of("dialog"), o);
        fixture_label("Leave the room?");
        if (fixture_button("Inside").clicked) ++inside_clicks;
        kit::space(40);
        // A field that cancels its own edit on Escape takes the key first.
        if (inner_takes_escape) kit::take_key(kit::id_of("inner-field"), ImGuiKey_Escape);
        if (kit::end_modal().close) open = false;
    }
};

struct ModalTest : ::testing::Test {
    test::Driver d{{640, 480}};
    ModalScreen s;
    void SetUp() override {
        d.set_screen([this] { s.draw(); });
        d.frames(3);
    }
};

TEST_F(ModalTest, EscapeCloses) {
    d.press(ImGuiKey_Escape);
    EXPECT_FALSE(s.open);
}

TEST_F(ModalTest, EscapeTakenByAWidgetInsideDoesNotClose) {
    s.inner_takes_escape = true;
    d.press(ImGuiKey_Escape);
    EXPECT_TRUE(s.open);
}

TEST_F(ModalTest, BackdropPressClosesAndNeverReachesWhatIsBehind) {
    const auto* behind = d.find("Behind");
    ASSERT_NE(behind, nullptr);
    d.press_at(behind->rect.GetCenter());
    EXPECT_FALSE(s.open);
    EXPECT_EQ(s.behind_clicks, 0);
}

TEST_F(ModalTest, PressesInsideKeepItOpen) {
    ASSERT_TRUE(d.click("Inside"));
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.inside_clicks, 1);
    // An empty spot inside the frame, below the button.
    auto rect = kit::area_rect(kit::id_of("dialog"));
    ASSERT_TRUE(rect);
    d.press_at({rect->Min.x + 8, rect->Max.y - 8});
    EXPECT_TRUE(s.open);
    // The modal is centred and as high as its content plus margins.
    EXPECT_NEAR(rect->GetCenter().x, 320, 1);
    EXPECT_GT(rect->GetHeight(), 40 + 32);
    EXPECT_LT(rect->GetHeight(), 200);
}

// Two modals open at once, the second in front, as the dialog layer opens them.
struct StackedScreen {
    bool lower = true, upper = true;
    int upper_clicks = 0;

    void modal(const char* id, float width, bool& open, bool with_close) {
        kit::ModalOptions o;
        o.width = width;
        o.frame.fill = kit::rgba(0x15132eff);
        o.frame.margin = kit::Margin::all(16);
        kit::begin_modal(kit::id_of(id), o);
        fixture_label(id);
        kit::space(60);
        if (with_close) {
            if (fixture_button("Upper button").clicked) ++upper_clicks;
            if (fixture_button("Cancel").clicked) kit::close_modal();
        }
        if (kit::end_modal().close) open = false;
    }

    void draw() {
        kit::begin_screen(kit::id_of("screen"));
        fixture_button("Behind", {120, 30});
        kit::end_screen();
        if (lower) modal("lower", 500, lower, false);
        if (upper) modal("upper", 200, upper, true);
    }
};

struct StackedModals : ::testing::Test {
    test::Driver d{{640, 480}};
    StackedScreen s;
    void SetUp() override {
        d.set_screen([this] { s.draw(); });
        d.frames(3);
    }
};

TEST_F(StackedModals, EscapeClosesTheTopMostFirst) {
    d.press(ImGuiKey_Escape);
    EXPECT_TRUE(s.lower);
    EXPECT_FALSE(s.upper);
    d.frames(2);
    d.press(ImGuiKey_Escape);
    EXPECT_FALSE(s.lower);
}

TEST_F(StackedModals, PressesOnTheUpperModalLeaveTheLowerOpen) {
    ASSERT_TRUE(d.click("Upper button"));
    EXPECT_EQ(s.upper_clicks, 1);
    EXPECT_TRUE(s.lower) << "a press on the upper modal closed the one below";
    EXPECT_TRUE(s.upper);
    // Inside the lower modal's frame but outside the upper one: the upper
    // modal's backdrop lies over it, so only the upper modal closes.
    auto lower = kit::area_rect(kit::id_of("lower"));
    ASSERT_TRUE(lower);
    d.press_at({lower->Min.x + 8, lower->Min.y + 8});
    EXPECT_FALSE(s.upper);
    EXPECT_TRUE(s.lower);
}

TEST_F(StackedModals, ABodyClosesItsOwnModalOnly) {
    ASSERT_TRUE(d.click("Cancel"));
    EXPECT_FALSE(s.upper);
    EXPECT_TRUE(s.lower);
}

struct PopupScreen {
    bool open = false;
    int item_clicks = 0, closes = 0;
    ImRect anchor;

    void draw() {
        kit::begin_screen(kit::id_of("screen"));
        fixture_button("Elsewhere", {100, 30});
        kit::space(100);
        auto menu = fixture_button("Menu", {100, 30});
        anchor = menu.rect;
        if (menu.clicked) open = true;  // opens; a second press leaves it to this rule
        kit::end_screen();
        if (!open) return;
        kit::Frame f;
        f.fill = kit::rgba(0x15132eff);
        f.margin = kit::Margin::all(6);
        kit::begin_popup(kit::id_of("menu-popup"), kit::place_popup(anchor, {160, 120}), f);
        if (fixture_button("Item", {140, 30}).clicked) ++item_clicks;
        if (fixture_button("Leave room", {140, 30}).clicked) kit::close_popup();
        if (kit::end_popup(anchor).close) {
            open = false;
            ++closes;
        }
    }
};

TEST(Popup, StaysOpenOnItsAnchorAndClosesOnAPressOutside) {
    test::Driver d({640, 480});
    PopupScreen s;
    d.set_screen([&] { s.draw(); });
    d.frames(2);
    ASSERT_TRUE(d.click("Menu"));
    ASSERT_TRUE(s.open);
    d.frames(2);
    // Placed below its anchor.
    const auto* item = d.find("Item");
    ASSERT_NE(item, nullptr);
    EXPECT_GT(item->rect.Min.y, s.anchor.Max.y);

    ASSERT_TRUE(d.click("Menu"));
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.closes, 0) << "a press on the anchor closed the popup";
    ASSERT_TRUE(d.click("Item"));
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.item_clicks, 1);

    ASSERT_TRUE(d.click("Elsewhere"));
    EXPECT_FALSE(s.open);
    EXPECT_EQ(s.closes, 1);

    // A chosen menu entry closes its popup in the same frame.
    ASSERT_TRUE(d.click("Menu"));
    d.frames(2);
    ASSERT_TRUE(d.click("Leave room"));
    EXPECT_FALSE(s.open);
    EXPECT_EQ(s.closes, 2);
}

TEST(Popup, EscapeCloses) {
    test::Driver d({640, 480});
    PopupScreen s;
    s.open = true;
    d.set_screen([&] { s.draw(); });
    d.frames(2);
    d.press(ImGuiKey_Escape);
    EXPECT_FALSE(s.open);
}

TEST(Popup, PlacedBesideOrAboveItsAnchorWhenThereIsNoRoomBelowAndKeptInside) {
    test::Driver d({400, 300});
    d.set_screen([] {});
    d.frame();
    struct Case {
        ImRect anchor;
        ImVec2 size;
        ImVec2 expected;
    } cases[] = {
        {{{10, 10}, {60, 40}}, {100, 50}, {10, 46}},      // room below
        {{{10, 250}, {60, 280}}, {100, 50}, {66, 230}},   // beside on the right, level with its bottom
        {{{290, 250}, {340, 280}}, {100, 50}, {184, 230}},  // beside on the left first
        {{{10, 250}, {390, 280}}, {100, 50}, {10, 194}},  // too wide for either side: flipped above
        {{{300, 280}, {340, 298}}, {100, 50}, {194, 244}},  // beside, kept inside the bottom
        {{{380, 10}, {398, 40}}, {100, 50}, {294, 46}},   // pushed in from the right edge
        {{{-50, 10}, {0, 40}}, {100, 50}, {6, 46}},       // pushed in from the left edge
    };
    for (const auto& c : cases) {
        ImGui::NewFrame();
        ImVec2 p = kit::place_popup(c.anchor, c.size);
        ImGui::EndFrame();
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

}  // namespace
}  // namespace tarnwick
