// The open room in a real window, read back from its pixels and its widgets'
// places: a reply quote shows its excerpt as one plain line, the empty
// private-message menu keeps its width under its bell, and nothing beneath
// an open card or menu answers the pointer with a toolbar or a tooltip.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "support/room_state.hpp"
#include "support/screen_window.hpp"
#include "kit/panels.hpp"

namespace tarnwick {
namespace {

using ui::kit::Role;

const std::string k_long =
    "This is a long message that fills the whole width a bubble may take in the room, and goes on to a second "
    "and a third line so that the bubble is as wide as a bubble gets.";

void in_general(app::App& s) {
    test::in_general(s);
    test::with_talk(s);
    s.room_msgs.push_back(test::said("d", "db-2", k_long));
}

int distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The longest run of inked pixels along any row inside `r`: an underline runs
// as long as its link, letters break every few pixels.
int longest_run(const test::Drawn& d, const ImRect& r, std::array<int, 3> ground) {
    int best = 0;
    for (int y = static_cast<int>(r.Min.y); y < static_cast<int>(r.Max.y); ++y) {
        int run = 0;
        for (int x = static_cast<int>(r.Min.x); x < static_cast<int>(r.Max.x); ++x) {
            run = distance(d.pixel(float(x), float(y)), ground) > 40 ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

bool tooltip_shown() {
    ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    return w && w->Active;
}

class ConversationPolish : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(win.ready()) << win.error(); }
    test::ScreenWindow win;
};

TEST_F(ConversationPolish, AReplyQuoteShowsItsExcerptAsOnePlainLineWithoutUnderline) {
    for (const char* palette : test::k_four_palettes) {
        app::App s;
        in_general(s);
        const test::Drawn d = win.draw(s, {1180, 780, palette, 8, std::string("quote-excerpt-") + palette});
        const auto* quote = d.find("See https://example.test/page for the plan", Role::Button);
        ASSERT_TRUE(quote) << palette;
        // Own quote: rounded on the left, its bar on the right.
        const auto ground = d.pixel(quote->rect.Min.x + 4, quote->rect.GetCenter().y);
        ImRect inner = quote->rect;
        inner.Min.x += 8;
        inner.Max.x -= 6;
        EXPECT_LT(longest_run(d, inner, ground), 40) << palette << ": a line runs under the excerpt";
        EXPECT_GT(longest_run(d, inner, ground), 2) << palette << ": the quote shows no text";
    }
}

TEST_F(ConversationPolish, TheEmptyBellMenuIsItsWidthUnderTheBellWithItsEmptyState) {
    app::App s;
    in_general(s);
    test::Drawn d = win.draw(s, {1180, 780, "light"});
    const auto* bell = d.find("mail", Role::Button);
    ASSERT_TRUE(bell);
    const ImRect button = bell->rect;
    ASSERT_TRUE(win.click_at(s, button.GetCenter().x, button.GetCenter().y));
    for (const char* palette : test::k_four_palettes) {
        d = win.draw(s, {1180, 780, palette, 4, std::string("bell-empty-") + palette});
        const auto* empty = d.find("No messages");
        ASSERT_TRUE(empty) << palette;
        const auto menu = ui::kit::area_rect(ui::kit::id_of("pm-bell-menu"));
        ASSERT_TRUE(menu);
        EXPECT_NEAR(menu->GetWidth(), 220, 1) << palette;
        EXPECT_NEAR(menu->Max.x, button.Max.x, 1) << palette << ": lined up with the bell's right side";
        EXPECT_GE(menu->Min.y, button.Max.y) << palette << ": under the bell";
        EXPECT_NEAR(empty->rect.GetCenter().x, menu->GetCenter().x, 2) << palette << ": the empty state is centred";
    }
}

TEST_F(ConversationPolish, NoToolbarOpensForARowWhileAProfileCardIsOpen) {
    app::App s;
    in_general(s);
    win.draw(s, {1180, 780, "light"});
    const auto rest = win.settled(s, "Short one.", Role::Label);
    ASSERT_TRUE(rest) << "the list never came to rest";
    test::Drawn d = *rest;
    const auto* bubble = d.find("Short one.", Role::Label);
    ASSERT_TRUE(bubble);
    const ImRect b = bubble->rect;
    // Resting on the bubble shows its toolbar...
    ASSERT_TRUE(win.point_at(s, b.GetCenter().x, b.GetCenter().y));
    ASSERT_TRUE(win.until(s, test::shows("React", Role::Button))) << "no toolbar on a hovered row";
    // ...but not while a card stands open beside the name it came from.
    ASSERT_TRUE(win.point_away(s));
    s.open_profile_card("db-2", app::Rect{b.Min.x, b.Min.y - 30, b.Min.x + 90, b.Min.y - 10}, "Brook Mendel", std::nullopt,
                        "");
    d = win.again(s, 6);
    ASSERT_TRUE(s.card);
    ASSERT_TRUE(win.point_at(s, b.GetCenter().x, b.GetCenter().y));
    d = win.hold(s, 0.5);
    EXPECT_TRUE(s.card) << "the card closed by itself";
    const auto* under = d.find("React", Role::Button);
    EXPECT_FALSE(under && under->enabled) << "a toolbar opened under the open card";
    win.again(s, 2, "toolbar-under-card-light");
}

TEST_F(ConversationPolish, AMenuButtonShowsNoTooltipOverItsOpenMenu) {
    app::App s;
    in_general(s);
    test::Drawn d = win.draw(s, {1180, 780, "light"});
    const auto* members = d.find("pin", Role::Button);
    const auto* more = d.find("more", Role::Button);
    ASSERT_TRUE(members && more);
    const ImRect m = members->rect, o = more->rect;
    // A tool's tooltip shows after a rest...
    ASSERT_TRUE(win.point_at(s, m.GetCenter().x, m.GetCenter().y));
    ASSERT_TRUE(win.until(s, [](const auto&) { return tooltip_shown(); })) << "the pinned messages' tool shows no tooltip";
    // ...the room menu's button shows none while its menu is open.
    ASSERT_TRUE(win.click_at(s, o.GetCenter().x, o.GetCenter().y));
    win.hold(s, 1.5);
    ASSERT_TRUE(ui::kit::area_rect(ui::kit::id_of("room-options"))) << "the menu did not open";
    EXPECT_FALSE(tooltip_shown()) << "\"Room options\" stands over its open menu";
    win.again(s, 2, "room-menu-open-light");
}

TEST_F(ConversationPolish, TheToolbarOfAWideBubbleLeavesTheBubbleUncovered) {
    // Roomy beside the bubble, and too narrow for the toolbar beside a bubble at its widest.
    for (const int width : {1180, 860, 700}) {
        app::App s;
        in_general(s);
        win.draw(s, {width, 780, "light"});
        // The list eases to its end: the pointer goes where the bubble rests.
        const auto rest = win.settled(s, k_long, Role::Label);
        ASSERT_TRUE(rest) << width << ": the list never came to rest";
        const ImRect b = rest->find(k_long, Role::Label)->rect;
        ASSERT_TRUE(win.point_at(s, b.GetCenter().x, b.GetCenter().y));
        const auto shown = win.until(s, test::shows("React", Role::Button));
        ASSERT_TRUE(shown) << width << ": no toolbar on the hovered bubble";
        test::Drawn d = *shown;
        const auto* bubble = d.find(k_long, Role::Label);
        ASSERT_TRUE(bubble) << width;
        const ImRect drawn = bubble->rect;
        ASSERT_TRUE(drawn.Contains(ImGui::GetIO().MousePos)) << width << ": the pointer is off the bubble";
        const auto* react = d.find("React", Role::Button);
        ImRect bar = react->rect;
        // Its own buttons, beside React: another row's toolbar may still be fading out.
        for (const auto& e : d.log)
            if (e.role == Role::Button && (e.label == "Reply" || e.label == "Copy text" || e.label == "Pin") &&
                std::abs(e.rect.GetCenter().y - react->rect.GetCenter().y) < 2)
                bar.Add(e.rect);
        EXPECT_FALSE(bar.Overlaps(drawn)) << width << ": the toolbar " << bar.Min.x << "," << bar.Min.y << " " << bar.Max.x
                                          << "," << bar.Max.y << " covers the bubble " << drawn.Min.x << "," << drawn.Min.y
                                          << " " << drawn.Max.x << "," << drawn.Max.y;
        win.again(s, 2, "toolbar-wide-bubble-" + std::to_string(width));
    }
}

TEST_F(ConversationPolish, NoToolbarStaysBehindWhenNewLinesMoveTheListAfterThePointerLeft) {
    app::App s;
    in_general(s);
    win.draw(s, {1180, 780, "light"});
    const auto rest = win.settled(s, "Short one.", Role::Label);
    ASSERT_TRUE(rest) << "the list never came to rest";
    test::Drawn d = *rest;
    const auto* bubble = d.find("Short one.", Role::Label);
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(win.point_at(s, bubble->rect.GetCenter().x, bubble->rect.GetCenter().y));
    ASSERT_TRUE(win.until(s, test::shows("React", Role::Button))) << "no toolbar on the hovered row";
    ASSERT_TRUE(win.point_away(s));
    for (int i = 0; i < 6; ++i) s.room_msgs.push_back(test::said("n" + std::to_string(i), "db-2", "A new line " + std::to_string(i)));
    d = win.hold(s, 0.6);
    EXPECT_FALSE(d.find("React", Role::Button)) << "a toolbar stays where its row was";
    win.again(s, 2, "toolbar-after-new-lines-light");
}


// A notice over an open conversation floats centred on its list (as the day
// chip is) just above the composer, in every palette, wide and narrow.
TEST_F(ConversationPolish, ANoticeStandsOverTheListJustAboveTheComposer) {
    for (const int width : {1180, 560}) {
        for (const char* palette : test::k_four_palettes) {
            app::App s;
            in_general(s);
            s.toast = app::Toast{"The call was declined.", 1e9, true};
            const std::string name = std::string("notice-in-conversation-") + palette + (width > 600 ? "-wide" : "-narrow");
            const test::Drawn d = win.draw(s, {width, 780, palette, 8, name});
            const auto* notice = d.find("The call was declined.");
            const auto* chip = d.find("Mar 5, 2024", Role::Label);
            const ui::kit::WidgetEntry* field = nullptr;
            for (const auto& e : d.log)
                if (e.role == Role::TextEdit && (!field || e.rect.Min.y > field->rect.Min.y)) field = &e;
            ASSERT_TRUE(notice && chip && field) << name;
            EXPECT_NEAR(notice->rect.GetCenter().x, chip->rect.GetCenter().x, 2) << name << ": not centred on the list";
            EXPECT_LE(notice->rect.Max.y, field->rect.Min.y) << name << ": the notice covers the composer";
            EXPECT_GE(notice->rect.Max.y, field->rect.Min.y - 48)
                << name << ": the notice stands " << field->rect.Min.y - notice->rect.Max.y << " points above the composer";
        }
    }
}

}  // namespace
}  // namespace tarnwick
