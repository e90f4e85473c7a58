// The message actions: which a message offers, where the toolbar stands,
// and, drawn by the router in the headless driver, the toolbar on hover,
// the quick-reaction popup, reply, copy, pin, delete's question and the
// edit in place whose local copy survives the list putting its rows back.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/message_actions.hpp"
#include "ui/conversation/quick_reactions.hpp"
#include "ui/draw.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;
using CM = protocol::ClientMessage;

// Reduces the actions to their names in the order offered, so the comparisons check the order too.
std::vector<std::string> names(const std::vector<ui::chat::Action>& actions) {
    std::vector<std::string> out;
    for (const auto& a : actions) out.emplace_back(a.name);
    return out;
}

TEST(MessageActions, WhatAMessageOffersFollowsItsOwnerItsTextAndTheConversation) {
    using V = std::vector<std::string>;
    app::Msg other;
    other.text = "hi";
    app::Msg mine = other;
    mine.mine = true;
    // A task message starts as the user's own, so the missing Edit and Delete below are due to its
    // task list alone.
    app::Msg task = mine;
    task.task_list = 4;
    app::Msg empty = other;
    empty.text.clear();
    // The second argument is true for a room. Pin is offered only there, so the lists made with
    // false lack it.
    EXPECT_EQ(names(ui::chat::actions_of(other, true)), (V{"React", "Reply", "Copy text", "Pin"}));
    EXPECT_EQ(names(ui::chat::actions_of(mine, false)), (V{"React", "Reply", "Copy text", "Edit", "Delete"}));
    EXPECT_EQ(names(ui::chat::actions_of(task, true)), (V{"React", "Reply", "Copy text", "Pin"}));
    EXPECT_EQ(names(ui::chat::actions_of(empty, false)), (V{"React", "Reply"}));
    // Four buttons give 120 + 3 + 6 = 129, the width used in the placement test below.
    EXPECT_FLOAT_EQ(ui::chat::toolbar_width(4), 4 * 30 + 3 + 6);
}

TEST(MessageActions, TheToolbarStandsBesideTheBubbleOrUnderItOnAPhone) {
    const ImRect bubble({200, 100}, {400, 140});
    const float w = ui::chat::toolbar_width(4);
    // The user's own toolbar goes left of the bubble with a gap of 10, so it ends at 190. It is 34
    // high and centred on the bubble's middle at 120, which puts its top at 103. Another's toolbar
    // goes to the right, starting at 400 + 10.
    const ImRect own = ui::chat::desktop_toolbar_rect(bubble, w, true, 20, 1000, 0, 800);
    EXPECT_FLOAT_EQ(own.Max.x, 190);
    EXPECT_FLOAT_EQ(own.Min.y, 103);
    const ImRect theirs = ui::chat::desktop_toolbar_rect(bubble, w, false, 20, 1000, 0, 800);
    EXPECT_FLOAT_EQ(theirs.Min.x, 410);
    const ImRect low({200, 100}, {400, 110});
    // Centred on this row of 10 points the toolbar would start at 105 - 17 = 88, so it is moved
    // down to the row's top.
    EXPECT_FLOAT_EQ(ui::chat::desktop_toolbar_rect(low, w, false, 20, 1000, 0, 800).Min.y, 100) << "never above the anchor";
    // No room beside: above the bubble's outer end, never over its edge.
    const ImRect above_own = ui::chat::desktop_toolbar_rect(bubble, w, true, 150, 1000, 0, 800);
    // Beside the bubble the toolbar would start at 190 - 129 = 61, left of the limit of 150. It
    // moves above instead, with a gap of 4.
    EXPECT_FLOAT_EQ(above_own.Min.x, 200);
    EXPECT_FLOAT_EQ(above_own.Max.y, 96);
    const ImRect column({200, 100}, {900, 160});
    // To the right it would end at 910 + 129 = 1039, beyond the limit of 920, so this one moves
    // above as well.
    const ImRect above_theirs = ui::chat::desktop_toolbar_rect(column, w, false, 20, 920, 0, 800);
    EXPECT_FLOAT_EQ(above_theirs.Max.x, 900) << "another's wide row: its toolbar ends where the row does";
    EXPECT_FLOAT_EQ(above_theirs.Max.y, 96);
    // Above the row the toolbar would start at 96 - 34 = 62, higher than the view's top at 80. It
    // goes 4 under the row's bottom of 160 instead.
    EXPECT_FLOAT_EQ(ui::chat::desktop_toolbar_rect(column, w, false, 20, 920, 80, 800).Min.y, 164)
        << "the view's top too near: under the row";
    // A message taller than the view: centred in it the toolbar would be off
    // screen; it keeps to the part of the row that shows.
    const ImRect tall({200, -900}, {400, 700});
    // The row's middle is at -100, so the centred top would be -117. The view starts at 0 and
    // holds the toolbar there; in the last of these three checks the view starts at -950 and -117
    // stands.
    EXPECT_FLOAT_EQ(ui::chat::desktop_toolbar_rect(tall, w, true, 20, 1000, 0, 500).Min.y, 0)
        << "centre above the view: at the view's top";
    const ImRect low_tall({200, -100}, {400, 1700});
    // Here the middle is at 800 and the centred top would be 783, so the toolbar is held at the
    // last place where its 34 points fit.
    EXPECT_FLOAT_EQ(ui::chat::desktop_toolbar_rect(low_tall, w, true, 20, 1000, 0, 500).Min.y, 500 - 34)
        << "centre below the view: at the view's bottom";
    EXPECT_FLOAT_EQ(ui::chat::desktop_toolbar_rect(tall, w, true, 20, 1000, -950, 200).Min.y, -117)
        << "centre in view: stays centred";
    EXPECT_FLOAT_EQ(ui::chat::phone_toolbar_pos(bubble, w, false, 0, 500, 600).y, 144);
    // Under the bubble it would end at 144 + 34 = 178, past the bottom at 170.
    EXPECT_FLOAT_EQ(ui::chat::phone_toolbar_pos(bubble, w, false, 0, 500, 170).y, 100 - 4 - 34)
        << "near the bottom it stands above";
    // On a phone the user's own toolbar lines up with the bubble's right edge.
    EXPECT_FLOAT_EQ(ui::chat::phone_toolbar_pos(bubble, w, true, 0, 500, 600).x, 400 - w);
}

TEST(QuickReactions, ThePopupOpensAboveItsAnchorBelowNearTheTopAndKeepsInside) {
    const ImRect content({0, 0}, {1000, 700});
    // The popup stands 60 above the anchor's top. With the top at 30 that would be -30, so it
    // opens 6 under the anchor's bottom of 58, at 64.
    EXPECT_EQ(ui::chat::quick_reactions_place({{500, 300}, {530, 328}}, content).y, 240);
    EXPECT_EQ(ui::chat::quick_reactions_place({{500, 30}, {530, 58}}, content).y, 64);
    // Near the sides the popup is pushed back inside the content: to 6 on the left and to 688 on
    // the right.
    EXPECT_EQ(ui::chat::quick_reactions_place({{0, 300}, {30, 328}}, content).x, 6);
    EXPECT_EQ(ui::chat::quick_reactions_place({{980, 300}, {1000, 328}}, content).x, 1000 - 312);
}

class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        test::open_general(h);
        h.app.room_msgs.push_back(test::room_line("m-0", "first of theirs", "db-2"));
        // "db-1" is the signed-in user's own id, which makes this line editable, while "db-2"
        // makes the line before it another's.
        h.app.room_msgs.push_back(test::room_line("m-1", "my own line", "db-1"));
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(4);
    }
    // Rests the pointer on a message's bubble until its toolbar shows.
    void hover(std::string_view text) {
        const auto* b = d.find(text);
        ASSERT_TRUE(b) << text;
        d.move_to(b->rect.GetCenter());
        d.frames(3);
        ASSERT_TRUE(d.find("React")) << "no toolbar over " << text;
    }
    // Returns the socket messages sent since the last call, because net.sent() hands each command
    // over once. Tests call it and drop the result before the step they check, so that earlier
    // traffic does not count.
    std::vector<CM> ws() {
        std::vector<CM> out;
        for (const auto& c : h.net.sent())
            if (auto* w = std::get_if<net::NetCommand::Ws>(&c.kind)) out.push_back(w->message);
        return out;
    }
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST_F(Actions, TheToolbarShowsOnHoverAndAQuickReactionIsSentAndNotedAsRecent) {
    EXPECT_FALSE(d.find("React"));
    hover("first of theirs");
    EXPECT_EQ(std::count_if(ui::kit::widget_log().begin(), ui::kit::widget_log().end(),
                            [](const auto& e) { return e.label == "React"; }),
              1)
        << "one toolbar at a time";
    EXPECT_TRUE(d.find("Pin"));
    EXPECT_FALSE(d.find("Edit")) << "another's message is not editable";
    ASSERT_TRUE(d.click("React"));
    d.frames(2);
    ASSERT_EQ(h.app.reaction_menu, "m-0");
    // Moves the pointer off the message, so hovering can no longer be what keeps the toolbar up.
    d.move_to({20, 700});
    d.frames(2);
    EXPECT_TRUE(d.find("React")) << "the toolbar stays while its popup is open";
    (void)ws();
    ASSERT_TRUE(d.click(ui::chat::QUICK_REACTIONS[1]));
    d.frames(1);
    const auto sent = ws();
    ASSERT_EQ(sent.size(), 1u);
    const auto* r = sent[0].get_if<CM::Reaction>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message_id, "m-0");
    EXPECT_EQ(r->emoji, ui::chat::QUICK_REACTIONS[1]);
    EXPECT_FALSE(h.app.reaction_menu);
    // A quick reaction goes to the front of the same recent list that the emoji picker fills.
    ASSERT_FALSE(h.app.config.recent_emoji.empty());
    EXPECT_EQ(h.app.config.recent_emoji.front(), ui::chat::QUICK_REACTIONS[1]);
}

TEST_F(Actions, MoreEmojiHandsTheMessageToThePickerAndAPressOutsideClosesThePopup) {
    hover("first of theirs");
    ASSERT_TRUE(d.click("React"));
    d.frames(1);
    ASSERT_TRUE(d.click("More emoji"));
    EXPECT_FALSE(h.app.reaction_menu);
    EXPECT_TRUE(h.app.emoji_open);
    // The popup passes its message on as the picker's target, so a pick there reacts to m-0.
    EXPECT_EQ(h.app.emoji_target, "m-0");
    // Puts the picker away by hand, so that the toolbar can be reached again and the popup opened
    // a second time.
    h.app.emoji_open = false;
    h.app.emoji_target.reset();
    hover("first of theirs");
    ASSERT_TRUE(d.click("React"));
    d.frames(1);
    d.press_at({20, 200});
    EXPECT_FALSE(h.app.reaction_menu);
}

TEST_F(Actions, ReplyCopyPinAndDeleteDoWhatTheySay) {
    hover("first of theirs");
    ASSERT_TRUE(d.click("Reply"));
    d.frames(1);
    ASSERT_TRUE(h.app.reply_to);
    EXPECT_EQ(h.app.reply_to->id, "m-0");
    EXPECT_EQ(h.app.reply_to->sender_name, "Brook Mendel");
    EXPECT_EQ(h.app.reply_to->excerpt, "first of theirs");
    EXPECT_TRUE(d.find("Replying to Brook Mendel"));

    hover("first of theirs");
    ASSERT_TRUE(d.click("Copy text"));
    d.frames(1);
    EXPECT_STREQ(ImGui::GetClipboardText(), "first of theirs");

    (void)ws();
    hover("first of theirs");
    ASSERT_TRUE(d.click("Pin"));
    d.frames(1);
    const auto sent = ws();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].get_if<CM::PinMessage>());
    EXPECT_EQ(sent[0].get_if<CM::PinMessage>()->message_id, "m-0");

    hover("my own line");
    ASSERT_TRUE(d.click("Delete"));
    d.frames(1);
    ASSERT_TRUE(h.app.confirm);
    // The confirmation holds one of several question types. The pointer is null if another one was
    // asked, and the check below stops the test before it is read.
    const auto* del = std::get_if<app::confirm::DeleteMessage>(&*h.app.confirm);
    ASSERT_TRUE(del);
    EXPECT_EQ(del->message_id, "m-1");
    EXPECT_FALSE(del->peer) << "a room's message has no partner";
    // The Pin message was already collected above, so anything found here would come from the
    // delete.
    EXPECT_TRUE(ws().empty()) << "nothing is deleted before the question is answered";
}

TEST_F(Actions, AnEditInPlaceTakesTheFocusSavesOnEnterAndItsLocalCopyStays) {
    hover("my own line");
    ASSERT_TRUE(d.click("Edit"));
    d.frames(2);
    ASSERT_TRUE(h.app.editing);
    // The field's id is built from a hash of the message id inside the list's own id. It must be
    // put together exactly as the list does it, or the lookup finds nothing.
    const auto field = id_of(id_of("messages"), "msg-edit", static_cast<std::int64_t>(std::hash<std::string>{}("m-1")));
    const auto* f = d.find(field);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->focused) << "the edit field takes the focus";
    // Moves the cursor to the end of the text, so that the typing below adds to the line.
    d.press(ImGuiKey_End, ui::kit::k_command);
    d.type_text(" again");
    // With Shift held, Enter adds a line break and does not save.
    d.press(ImGuiKey_Enter, ui::kit::k_shift);
    d.type_text("  ");
    // While editing, the text is kept just as typed; the trailing break and spaces are dropped
    // only on saving, as the sent message shows.
    EXPECT_EQ(h.app.editing->second, "my own line again\n  ");
    (void)ws();
    d.press(ImGuiKey_Enter);
    // Lets the list draw its rows again after the save, which is when an outdated row could
    // replace the local copy.
    d.frames(2);
    EXPECT_FALSE(h.app.editing);
    const auto sent = ws();
    ASSERT_EQ(sent.size(), 1u);
    const auto* e = sent[0].get_if<CM::EditMessage>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message_id, "m-1");
    EXPECT_EQ(e->message, "my own line again");
    EXPECT_EQ(h.app.room_msgs[1].text, "my own line again") << "the local copy was lost to the list";
    EXPECT_TRUE(d.find("my own line again"));
}

TEST_F(Actions, EscapeOrCancelEndsTheEditAndABlankTextIsNotSaved) {
    hover("my own line");
    ASSERT_TRUE(d.click("Edit"));
    d.frames(2);
    // Selects the whole text so that one Backspace clears it. The three spaces typed next make the
    // text blank but not empty.
    d.press(ImGuiKey_A, ui::kit::k_command);
    d.press(ImGuiKey_Backspace);
    d.type_text("   ");
    d.press(ImGuiKey_Enter);
    d.frames(1);
    EXPECT_TRUE(h.app.editing) << "a blank edit stays open";
    EXPECT_TRUE(ws().empty());
    d.press(ImGuiKey_Escape);
    d.frames(1);
    EXPECT_FALSE(h.app.editing);
    // Escape drops the edit, so the message still has its old text.
    EXPECT_EQ(h.app.room_msgs[1].text, "my own line");
    hover("my own line");
    ASSERT_TRUE(d.click("Edit"));
    d.frames(2);
    ASSERT_TRUE(d.click("Cancel"));
    d.frames(1);
    EXPECT_FALSE(h.app.editing);
    EXPECT_TRUE(ws().empty());
}

}  // namespace
}  // namespace tarnwick
