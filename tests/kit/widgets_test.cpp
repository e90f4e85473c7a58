// Buttons, toggles, the tab strip, menu rows, tool buttons, badges, links
// and round buttons: their sizing rules in tables and their clicks through
// the headless driver.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/driver.hpp"
#include "theme/fonts.hpp"
#include "theme/text.hpp"
#include "kit/badges.hpp"
#include "kit/buttons.hpp"
#include "kit/field.hpp"
#include "kit/menu_row.hpp"
#include "kit/overlay.hpp"
#include "kit/panels.hpp"
#include "kit/segmented.hpp"
#include "kit/toggles.hpp"
#include "kit/tool_ink.hpp"
#include "ui/link.hpp"
#include "ui/modal_title.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;
using icons::Icon;

// A screen that draws `body` inside the root region.
void on_screen(test::Driver& d, std::function<void()> body) {
    // The body moves into the stored screen and runs again on each later frame, so whatever it
    // captures by reference has to stay alive for as long as frames are drawn.
    d.set_screen([body = std::move(body)] {
        kit::begin_screen(kit::id_of("screen"));
        body();
        kit::end_screen();
    });
    // Draws one frame at once, so the widgets are already in the log when a test calls find.
    d.frame();
}

// Measures through the theme's own layout instead of fixed numbers, so expected widths follow the
// loaded font. Size and weight have to equal those the widget draws with, or the sum is off.
float text_width(std::string_view text, float size, int weight) {
    return theme::layout_cached(theme::job(text, theme::WHITE, size, weight))->width;
}

// The rows sit on both sides of the steps. A primary button has font 15 and padding 44 at height
// 40, but 13 and 26 at 39.9. The icon shrinks from 16 to 14 between 34 and 33.9. The gap is the
// icon plus 7, as in 16 + 7 = 23, and 0 without an icon, although the icon size is still filled
// in.
TEST(ButtonSizes, FollowTheHeight) {
    struct Case {
        bool primary;
        float height;
        bool icon;
        kit::ButtonSizes want;
    } cases[] = {
        {true, 40, false, {15, 16, 0, 44}},   {true, 39.9f, false, {13, 16, 0, 26}},
        {true, 48, true, {15, 16, 23, 44}},   {true, 34, true, {13, 16, 23, 26}},
        {true, 33.9f, true, {13, 14, 21, 26}}, {false, 40, false, {14.5f, 16, 0, 36}},
        {false, 39, true, {13, 16, 23, 24}},  {false, 30, true, {13, 14, 21, 24}},
    };
    for (const Case& c : cases) {
        const kit::ButtonSizes s = c.primary ? kit::primary_sizes(c.height, c.icon) : kit::secondary_sizes(c.height, c.icon);
        SCOPED_TRACE(std::string(c.primary ? "primary " : "secondary ") + std::to_string(c.height) +
                     (c.icon ? " with icon" : ""));
        EXPECT_EQ(s.font, c.want.font);
        EXPECT_EQ(s.icon, c.want.icon);
        EXPECT_EQ(s.gap, c.want.gap);
        EXPECT_EQ(s.pad, c.want.pad);
    }
}

// The width argument counts only when the flag before the height is true: the 999s are ignored,
// while 300 and 220 become the exact widths.
TEST(Buttons, WidthsFollowTheTextUnlessFilling) {
    test::Driver d;
    on_screen(d, [] {
        kit::primary(std::nullopt, "Sign in", false, 48, 999, true);
        kit::primary(Icon::Send, "Send", false, 36, 999, true);
        kit::primary(std::nullopt, "Continue", true, 48, 300, true);
        kit::secondary(std::nullopt, "Cancel", false, 40, 999, kit::k_white);
        kit::danger("Delete", false, 36, 999);
        kit::danger("Leave", true, 36, 220);
    });
    // Each sum is text, gap and padding at the button's height. "Send" is 36 high with an icon, so
    // it adds 23 + 26 = 49 to text of size 13. The danger button has sizes of its own: 14 and 36
    // at height 36.
    struct Case {
        const char* label;
        float width;
    } cases[] = {
        {"Sign in", text_width("Sign in", 15, 600) + 44},
        {"Send", text_width("Send", 13, 600) + 23 + 26},
        {"Continue", 300},
        {"Cancel", text_width("Cancel", 14.5f, 600) + 36},
        {"Delete", text_width("Delete", 14, 600) + 36},
        {"Leave", 220},
    };
    for (const Case& c : cases) {
        const auto* e = d.find(c.label);
        // Stops the test on a missing label, because the next lines dereference the entry.
        ASSERT_NE(e, nullptr) << c.label;
        EXPECT_NEAR(e->rect.GetWidth(), c.width, 0.01f) << c.label;
        EXPECT_EQ(e->role, kit::Role::Button);
    }
}

// The body reads enabled by reference, so one button is tested in both states: disabled it still
// reports hovering but no click, and once enabled the same click counts.
TEST(Buttons, ADisabledPrimaryHoversButNeverClicks) {
    test::Driver d;
    bool enabled = false;
    kit::Response last;
    int clicks = 0;
    on_screen(d, [&] {
        last = kit::primary(std::nullopt, "Sign in", false, 48, 0, enabled);
        // Clicks are counted as they arrive because last is overwritten on every frame and would
        // lose a click reported in an earlier one.
        if (last.clicked) ++clicks;
    });
    const auto* e = d.find("Sign in");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->enabled);
    d.move_to(e->rect.GetCenter());
    EXPECT_TRUE(last.hovered);
    d.click("Sign in");
    EXPECT_EQ(clicks, 0);
    enabled = true;
    // Draws the button enabled once before the click, so the press meets the new state.
    d.frame();
    // The button became another since the last press: a press sooner would
    // be the second half of a double-click.
    d.advance(1.0);
    d.click("Sign in");
    EXPECT_EQ(clicks, 1);
}

// A label alone cannot tell these two apart, so the test reads the log itself and presses by
// position. Were the ids equal, a press on one could be taken for the other.
TEST(Buttons, TwoButtonsWithOneLabelAreTwoWidgets) {
    test::Driver d;
    int first = 0, second = 0;
    on_screen(d, [&] {
        if (kit::secondary(std::nullopt, "Open", false, 36, 0, kit::k_white).clicked) ++first;
        if (kit::secondary(std::nullopt, "Open", false, 36, 0, kit::k_white).clicked) ++second;
    });
    const auto& log = kit::widget_log();
    // Holds copies of the entries, so they do not depend on the log that later frames write.
    std::vector<kit::WidgetEntry> opens;
    for (const auto& e : log)
        if (e.label == "Open") opens.push_back(e);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_NE(opens[0].id, opens[1].id);
    d.press_at(opens[1].rect.GetCenter());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// Both texts show a count up to 99 as it is. From 100 on the plain badge reads "99+", while the
// one in a segment stops at "99".
TEST(Badges, CapRules) {
    struct Case {
        long count;
        const char* badge;
        const char* segment;
    } cases[] = {
        {1, "1", "1"}, {42, "42", "42"}, {99, "99", "99"}, {100, "99+", "99"}, {150, "99+", "99"}, {250, "99+", "99"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::badge_text(c.count), c.badge) << c.count;
        EXPECT_EQ(kit::segment_badge_text(c.count), c.segment) << c.count;
    }
    // The three results fit an argument plus 8 with a floor of 16: 0 and 5 would give 8 and 13 and
    // are raised to 16, while 20 gives 28.
    EXPECT_EQ(kit::tool_badge_width(0), 16.f);
    EXPECT_EQ(kit::tool_badge_width(5), 16.f);
    EXPECT_EQ(kit::tool_badge_width(20), 28.f);
}

TEST(Badges, CountPillIsAtLeastSeventeenWide) {
    test::Driver d;
    on_screen(d, [] {
        kit::pill_count(3, kit::k_white, kit::k_black);
        kit::pill_count(250, kit::k_white, kit::k_black);
    });
    // Pills are logged under the text they show, so the count of 250 is found as "99+".
    const auto* small = d.find("3");
    const auto* big = d.find("99+");
    ASSERT_TRUE(small && big);
    EXPECT_EQ(small->rect.GetWidth(), 17.f);
    EXPECT_EQ(small->rect.GetHeight(), 17.f);
    // Text plus 10 is the pill's width, and the maximum repeats the floor of 17 in case the font
    // makes "99+" narrow.
    EXPECT_NEAR(big->rect.GetWidth(), std::max(17.f, text_width("99+", 10.5f, 700) + 10), 0.01f);
}

TEST(ToolInk, SquareWithoutALabelWiderWithOne) {
    test::Driver d;
    int clicks = 0;
    on_screen(d, [&] {
        kit::tool_ink(Icon::Pin, false, std::nullopt, 36, std::nullopt, kit::ToolBadge{250, true});
        if (kit::tool_ink(Icon::Tasks, true, "Tasks", 36, std::nullopt, kit::ToolBadge{0, false}).clicked) ++clicks;
    });
    // A tool without a label is logged under its icon's name, here "pin".
    const auto* pin = d.find("pin");
    const auto* tasks = d.find("Tasks");
    ASSERT_TRUE(pin && tasks);
    // The badge of 250 leaves the button square: the width stays at the 36 passed in.
    EXPECT_EQ(pin->rect.GetWidth(), 36.f);
    EXPECT_NEAR(tasks->rect.GetWidth(), 36 + text_width("Tasks", 13.5f, 600) + 12, 0.01f);
    EXPECT_EQ(tasks->rect.GetHeight(), 36.f);
    d.click("Tasks");
    EXPECT_EQ(clicks, 1);
}

// One switch logs two entries, its track and its label, and a press on either flips the same bool:
// the label turns it on, the track turns it off again.
TEST(Toggles, ASwitchTogglesFromItsTrackAndItsLabel) {
    test::Driver d;
    bool on = false;
    std::vector<bool> drawn_with;
    on_screen(d, [&] {
        drawn_with.push_back(on);
        kit::switch_(on, "Start at login");
    });
    const kit::WidgetEntry* track = nullptr;
    const kit::WidgetEntry* label = nullptr;
    for (const auto& e : kit::widget_log()) {
        if (e.role == kit::Role::Switch) track = &e;
        if (e.role == kit::Role::Label && e.label == "Start at login") label = &e;
    }
    ASSERT_TRUE(track && label);
    EXPECT_EQ(track->value, "off");
    EXPECT_EQ(track->rect.GetWidth(), 36.f);
    EXPECT_EQ(track->rect.GetHeight(), 20.f);
    EXPECT_GE(label->rect.Min.x, track->rect.Max.x + 10);
    // Both centres are copied before the first press, because the press draws frames that write
    // the log anew and the pointers lead into that log.
    const ImVec2 label_at = label->rect.GetCenter(), track_at = track->rect.GetCenter();
    d.press_at(label_at);
    EXPECT_TRUE(on);
    d.press_at(track_at);
    EXPECT_FALSE(on);
}

TEST(Toggles, ACheckboxFlipsAfterItPainted) {
    test::Driver d;
    bool checked = false;
    on_screen(d, [&] { kit::checkbox(checked); });
    const auto* box = d.find("");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->rect.GetWidth(), 18.f);
    EXPECT_EQ(box->value, "off");
    d.press_at(box->rect.GetCenter());
    EXPECT_TRUE(checked);
    // The box paints first and flips afterwards, so the frame that takes the click can still log
    // the old value. One more frame is needed before "on" can be read.
    d.frame();
    EXPECT_EQ(d.find("")->value, "on");
}

// The strip returns the index of the clicked segment and nothing more. This body stores the index
// but never writes selected, so "Chats" has to stay selected after the click on "Rooms".
TEST(Segmented, ReportsTheClickAndLeavesTheSelectionToTheCaller) {
    test::Driver d;
    std::size_t selected = 0;
    std::vector<std::size_t> clicked;
    const kit::Segment segs[] = {{"Chats", 3, Icon::Message}, {"Rooms", 250, std::nullopt}, {"Contacts", 0, Icon::Users}};
    on_screen(d, [&] {
        ImGui::SetCursorScreenPos({10, 10});
        if (auto i = kit::segmented(segs, selected, 40, 14)) clicked.push_back(*i);
    });
    const auto* rooms = d.find("Rooms");
    const auto* chats = d.find("Chats");
    ASSERT_TRUE(rooms && chats);
    EXPECT_EQ(chats->value, "selected");
    // A segment is 6 lower than the strip height of 40 passed in, and neighbours lie 3 apart.
    EXPECT_EQ(rooms->rect.GetHeight(), 34.f);
    EXPECT_NEAR(rooms->rect.Min.x - chats->rect.Max.x, 3.f, 0.01f);
    d.click("Rooms");
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], 1u);
    EXPECT_EQ(d.find("Chats")->value, "selected") << "the strip changed the selection itself";
}

TEST(MenuRow, AClickClosesItsPopupInTheSameFrameOnce) {
    test::Driver d;
    bool open = true;
    int picked = 0, closed = 0;
    on_screen(d, [&] {
        // Returns before begin_popup, so a closed menu makes neither the begin nor the end call
        // and the two stay paired.
        if (!open) return;
        kit::begin_popup(kit::id_of("menu"), {50, 50});
        if (kit::menu_row(Icon::Trash, "Delete", true)) ++picked;
        kit::menu_row(std::nullopt, "Copy", false);
        // The row's click comes back here as the close result of end_popup in the same frame.
        // Clearing open then keeps the popup from being drawn, and closed from being counted,
        // again.
        if (kit::end_popup({}).close) {
            ++closed;
            open = false;
        }
    });
    d.frames(2);
    const auto* row = d.find("Delete");
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row->rect.GetWidth(), 180.f);
    EXPECT_EQ(row->rect.GetHeight(), 36.f);
    d.click("Delete");
    // Further frames would raise the counts if the pick or the close were reported twice.
    d.frames(2);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(open);
}

// The step lies at 44: that height still has size 15, while 43.9 has 14.
TEST(Fields, TextSizeFollowsTheHeight) {
    struct Case {
        float height, size;
    } cases[] = {{46, 15}, {44, 15}, {43.9f, 14}, {38, 14}, {36, 14}};
    for (const Case& c : cases) EXPECT_EQ(kit::field_font_size(c.height), c.size) << c.height;
}

TEST(Fields, TheEditSitsInTheTextAreaAndAClickOnThePaddingFocusesIt) {
    test::Driver d;
    std::string text;
    kit::set_caret_blink(0);
    on_screen(d, [&] { kit::field_with(kit::id_of("search"), text, "Search emoji", 36, Icon::Search, 255); });
    const auto* e = d.find("Search emoji");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->role, kit::Role::TextEdit);
    const ImRect edit = e->rect;
    EXPECT_EQ(edit.GetHeight(), 36.f);
    // The logged rectangle covers only the text area, so a point 30 left of its edge is outside
    // the edit but still on the field. The typed text arrives only if that press gave the edit the
    // focus.
    d.press_at({edit.Min.x - 30, edit.GetCenter().y});  // over the icon
    d.type_text(":)");
    EXPECT_EQ(text, ":)");
}

// Both widgets are drawn in every frame and each has its own counter, so a click that reached the
// wrong one would show in the final counts.
TEST(Links, LinkAndModalCloseReportTheirClick) {
    test::Driver d;
    int links = 0, closes = 0;
    on_screen(d, [&] {
        if (ui::modal_title("Invite people")) ++closes;
        if (ui::link("Privacy", 13, kit::k_white)) ++links;
    });
    // The click's own result is asserted, so a label that cannot be clicked ends the test here and
    // not at a puzzling count.
    ASSERT_TRUE(d.click("Privacy"));
    ASSERT_TRUE(d.click("Close"));
    EXPECT_EQ(links, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(d.find("Privacy")->role, kit::Role::Link);
}

TEST(Links, RoundButtonClicksOnItsCircle) {
    test::Driver d;
    int clicks = 0;
    on_screen(d, [&] {
        if (ui::round_button(Icon::PhoneOff, 64, kit::rgba(0xe5484dff), kit::k_white, "End")) ++clicks;
    });
    const auto* e = d.find("End");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->rect.GetWidth(), 64.f);
    EXPECT_EQ(e->rect.GetHeight(), 64.f);
    // The rectangle is the 64 by 64 circle without the caption, so 10 below its lower edge is a
    // miss even though "End" is written there.
    d.press_at({e->rect.GetCenter().x, e->rect.Max.y + 10});  // on the caption
    EXPECT_EQ(clicks, 0);
    d.click("End");
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tarnwick
