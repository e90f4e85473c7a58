// The conversation frame's rules that need no drawing: the connection dot,
// the header's compact mode, the typing pill's text and how the width is
// shared with the details pane.
#include <gtest/gtest.h>

#include "ui/conversation/composer.hpp"
#include "ui/conversation/conversation.hpp"
#include "ui/conversation/headers.hpp"

namespace tarnwick {
namespace {

using ui::chat::Dot;
using C = app::ConnState;

TEST(ConnectionDot, ColourTextsAndRepaintsByStateAndAge) {
    struct Case {
        C conn;
        std::optional<std::int64_t> elapsed;
        std::uint32_t reconnects;
        Dot::Tint tint;
        bool blinking;
        const char* hover;
        const char* side;
    };
    const std::optional<std::string> error = "Could not reach the server: refused";
    // The age bands show at their edges: 10 seconds is still green, 12 is yellow without a side
    // text, 13 adds the side text and 21 turns red. While reconnecting, the attempt shown is at
    // least 1, so a count of 0 reads (1/10). At 10 the blinking stops and the connection counts as
    // lost.
    const Case cases[] = {
        {C::Offline, std::nullopt, 0, Dot::Tint::Faint, false, "Offline", ""},
        {C::Connected, std::nullopt, 0, Dot::Tint::Success, false, "Connected", ""},
        {C::Connected, 10, 0, Dot::Tint::Success, false, "Last ping received: 10s ago", ""},
        {C::Connected, 12, 0, Dot::Tint::Warning, false, "Last ping received: 12s ago", ""},
        {C::Connected, 13, 0, Dot::Tint::Warning, false, "Last ping received: 13s ago", "Connection is slow\xE2\x80\xA6"},
        {C::Connected, 21, 0, Dot::Tint::Danger, false, "Last ping received: 21s ago", "Connection is slow\xE2\x80\xA6"},
        {C::Connecting, std::nullopt, 0, Dot::Tint::Warning, true, "Could not reach the server: refused",
         "Reconnecting... (1/10)"},
        {C::Disconnected, std::nullopt, 9, Dot::Tint::Warning, true, "Could not reach the server: refused",
         "Reconnecting... (9/10)"},
        {C::Disconnected, std::nullopt, 10, Dot::Tint::Danger, false, "Could not reach the server: refused",
         "Connection lost"},
    };
    for (const Case& c : cases) {
        // Each row gets the same error text, which proves that the offline and connected states
        // ignore it in their hover text.
        const Dot d = ui::chat::dot_state(c.conn, c.elapsed, c.reconnects, error);
        EXPECT_EQ(d.tint, c.tint) << c.hover << " " << c.reconnects;
        EXPECT_EQ(d.blinking, c.blinking) << c.hover;
        EXPECT_EQ(d.hover, c.hover);
        EXPECT_EQ(d.side, c.side) << c.hover;
    }
    // Connected, the dot is drawn again only where its look changes.
    EXPECT_EQ(ui::chat::dot_state(C::Connected, 3, 0, error).repaint_after, 8.0);
    // Each delay runs to the next change of look: 3 + 8 = 11, 11 + 2 = 13 and 13 + 8 = 21. From 21
    // on nothing changes with age, so no repaint is asked for.
    EXPECT_EQ(ui::chat::dot_state(C::Connected, 11, 0, error).repaint_after, 2.0);
    EXPECT_EQ(ui::chat::dot_state(C::Connected, 13, 0, error).repaint_after, 8.0);
    EXPECT_FALSE(ui::chat::dot_state(C::Connected, 21, 0, error).repaint_after);
    // A blinking dot needs steady repaints, here each quarter second; once the attempts are used
    // up it stands still and needs none.
    EXPECT_EQ(ui::chat::dot_state(C::Connecting, std::nullopt, 2, error).repaint_after, 0.25);
    EXPECT_FALSE(ui::chat::dot_state(C::Disconnected, std::nullopt, 12, error).repaint_after);
    EXPECT_EQ(ui::chat::dot_state(C::Connecting, std::nullopt, 2, std::nullopt).hover, "");
}

TEST(RoomHeader, CompactBelowTheLargerOf560AndTheTitlePlus508) {
    // A title of 30 needs only 538, so the fixed 560 decides here.
    EXPECT_TRUE(ui::chat::compact_header(false, 559.5f, 30));
    EXPECT_FALSE(ui::chat::compact_header(false, 560, 30));
    // 199.5 + 508 = 707.5, so 707 is just too narrow. A title of 600 counts as 200 and needs 708;
    // uncapped it would need 1108.
    EXPECT_TRUE(ui::chat::compact_header(false, 707, 199.5f + 0.f));
    EXPECT_FALSE(ui::chat::compact_header(false, 708, 600)) << "the title counts up to 200 points";
    // The first argument forces the compact header whatever the width.
    EXPECT_TRUE(ui::chat::compact_header(true, 2000, 30));
}

TEST(TypingPill, TextByNumberOfTypers) {
    EXPECT_EQ(ui::chat::typing_text({}), "");
    EXPECT_EQ(ui::chat::typing_text({"Brook"}), "Brook is typing");
    EXPECT_EQ(ui::chat::typing_text({"Brook", "Cyrus"}), "Brook and Cyrus are typing");
    // From three typers on no name is shown.
    EXPECT_EQ(ui::chat::typing_text({"Brook", "Cyrus", "Dara"}), "Several people are typing");
}

TEST(ConversationWidths, NeverBelowZeroAndThePaneGivesWayFirst) {
    struct Case {
        float free, pane, want_pane, want_conversation;
    };
    // The conversation keeps 360 before the pane gets its share. Of 700 that leaves 340, so a pane
    // of 420 shrinks to 340. Of 560 it leaves 200, too little for a pane, and the conversation
    // takes the full width. A negative free width counts as zero.
    const Case cases[] = {
        {380, 420, 0, 380},      // 640 wide with the side list: no room for the pane
        {920, 420, 420, 500},    // 1180 wide with the side list
        {900, 340, 340, 560},
        {700, 420, 340, 360},    // the pane narrows so the conversation keeps its least width
        {560, 340, 0, 560},      // a pane narrower than its least useful width is left out
        {-40, 340, 0, 0},
        {500, 0, 0, 500},
    };
    for (const Case& c : cases) {
        auto w = ui::chat::share_width(c.free, c.pane);
        EXPECT_FLOAT_EQ(w.pane, c.want_pane) << c.free << " " << c.pane;
        EXPECT_FLOAT_EQ(w.conversation, c.want_conversation) << c.free << " " << c.pane;
        EXPECT_GE(w.pane, 0);
        EXPECT_GE(w.conversation, 0);
    }
}

TEST(Composer, TheFieldGrowsToACapThatLeavesSendOnScreen) {
    // The three results fit three tenths of the height, held between 44 and 176: 780 gives 234 and
    // is cut to 176, 460 gives 138, and 100 gives 30 and is raised to 44.
    EXPECT_FLOAT_EQ(ui::chat::composer_cap(780), 176);
    EXPECT_FLOAT_EQ(ui::chat::composer_cap(460), 138);
    EXPECT_FLOAT_EQ(ui::chat::composer_cap(100), 44);
}

}  // namespace
}  // namespace tarnwick
