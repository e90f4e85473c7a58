// The room header's tools, the options menu, the details pane's sections
// and the profile card drawn by the router in the headless driver.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "kit/colour.hpp"
#include "kit/id.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;
using CM = protocol::ClientMessage;

// Builds a member without a role. Id 1 is the signed-in user in this fixture, and the widgets know
// member n as "db-n", so id 2 is found under "db-2".
protocol::MemberInfo member(std::int32_t id, std::string name, bool online) {
    protocol::MemberInfo m;
    m.id = id;
    m.name = std::move(name);
    m.online = online;
    return m;
}

// Every message comes from Brook, member 2. The same shape serves as a pin, as a message in the
// room's list and as a search hit.
app::Msg pinned(std::string id, std::string text) {
    app::Msg m;
    m.id = std::move(id);
    m.sender_id = "db-2";
    m.sender_name = "Brook Mendel";
    m.text = std::move(text);
    m.time = "10:00";
    return m;
}

class DetailsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        test::signed_in(h);
        room.id = 1;
        room.name = "General";
        room.is_member = true;
        room.owner_id = 1;
        h.app.rooms.push_back(room);
        h.app.view = app::View::room_of(1);
        h.app.joined_room = 1;
        h.app.members = {member(1, "Ada", true), member(2, "Brook Mendel", true), member(3, "Cleo", false)};
        // The callback reads h.app anew for each frame, so a change a test makes shows once the
        // next frame is drawn.
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(3);
        // Takes away whatever signing in and the first frames sent, so later counts hold only what
        // the test itself caused.
        h.sent();
    }
    // Lists the menu items of the last drawn frame in drawing order. An empty result is how the
    // tests recognise a closed menu.
    std::vector<std::string> menu_entries() {
        std::vector<std::string> out;
        for (const auto& e : ui::kit::widget_log())
            if (e.role == ui::kit::Role::MenuItem) out.push_back(e.label);
        return out;
    }
    // Turns pin and mute messages into short strings and ignores other commands, so an exact
    // comparison also proves that no second pin or mute went out. Unpinning sends a PinMessage as
    // well and therefore reads "Pin:".
    std::vector<std::string> ws_sent() {
        std::vector<std::string> out;
        for (const auto& c : h.net.sent())
            if (auto* ws = std::get_if<net::NetCommand::Ws>(&c.kind)) {
                if (auto* pin = ws->message.get_if<CM::PinMessage>()) out.push_back("Pin:" + pin->message_id);
                if (auto* mute = ws->message.get_if<CM::MuteUser>())
                    out.push_back("Mute:" + mute->target + (mute->muted ? ":on" : ":off"));
            }
        return out;
    }
    bool shown(std::string_view label) { return d.find(label) != nullptr; }

    test::AppHarness h{test::SignedIn::ada};
    // Declared after the harness and so destroyed before it: the driver's callback draws from h
    // and must not outlive it.
    test::Driver d{{1180, 780}};
    // SetUp copies this into h.app.rooms, so a later change has to be made to h.app.rooms[0] to
    // reach the screen.
    protocol::RoomInfo room;
};

TEST_F(DetailsScreen, TheOptionsMenuFollowsTheRightsAndArmsTheDialogs) {
    ASSERT_TRUE(d.click("more"));
    d.frames(2);
    // The user owns this room, yet ownership alone unlocks no entry: with both flags below unset,
    // the menu has just this one line.
    EXPECT_EQ(menu_entries(), (std::vector<std::string>{"Nothing to change here"}));
    d.press(ImGuiKey_Escape);
    d.frames(2);
    EXPECT_TRUE(menu_entries().empty());

    h.app.rooms[0].is_private = true;
    h.app.rooms[0].can_manage = true;
    ASSERT_TRUE(d.click("more"));
    d.frames(2);
    EXPECT_EQ(menu_entries(), (std::vector<std::string>{"Invite people", "Rename room\xE2\x80\xA6",
                                                        "Clear history\xE2\x80\xA6",
                                                        "Leave this room for good\xE2\x80\xA6"}));
    // Choosing the entry does not rename anything yet. It stores the room's id with its current
    // name, from which the dialog starts.
    ASSERT_TRUE(d.click("Rename room\xE2\x80\xA6"));
    d.frames(2);
    ASSERT_TRUE(h.app.rename_room);
    EXPECT_EQ(*h.app.rename_room, (std::pair<std::int32_t, std::string>{1, "General"}));
    EXPECT_TRUE(menu_entries().empty()) << "a chosen entry closes the menu";
}

TEST_F(DetailsScreen, ToolsOpenTheSectionsAndFilesAreFetchedOnlyWhenSwitchedOn) {
    ASSERT_TRUE(d.click("file"));
    d.frames(2);
    EXPECT_TRUE(h.app.show_files);
    // Reading the commands also takes them, so the empty result after the section is closed means
    // that no second fetch was made.
    EXPECT_EQ(h.rest_ops<net::Rest::RoomFiles>().size(), 1u);
    EXPECT_TRUE(shown("Nothing has been shared here yet."));
    ASSERT_TRUE(d.click("Close Shared files"));
    d.frames(2);
    EXPECT_FALSE(h.app.show_files);
    EXPECT_TRUE(h.rest_ops<net::Rest::RoomFiles>().empty()) << "switching off fetches nothing";
    // Ada and Brook are online and Cleo is not, which makes 2 of 3.
    ASSERT_TRUE(d.click("2/3")) << "the members tool shows online/total";
    d.frames(2);
    EXPECT_TRUE(h.app.details_open);
    EXPECT_TRUE(shown("Members"));
}

TEST_F(DetailsScreen, MembersAreListedOnlineFirstAndMuteTogglesForOthersOnly) {
    h.app.details_open = true;
    d.frames(3);
    // Pairs each row's top edge with its label. Sorting by that edge gives the order seen on
    // screen, whatever order the log holds.
    std::vector<std::pair<float, std::string>> rows;
    for (const auto& e : ui::kit::widget_log())
        if (e.id == id_of(id_of("member-row"), "db-1") || e.id == id_of(id_of("member-row"), "db-2") ||
            e.id == id_of(id_of("member-row"), "db-3"))
            rows.emplace_back(e.rect.Min.y, e.label);
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].second, "Ada");
    EXPECT_EQ(rows[1].second, "Brook Mendel");
    EXPECT_EQ(rows[2].second, "Cleo");
    const auto* brook = d.find(id_of(id_of("member-row"), "db-2"));
    ASSERT_TRUE(brook);
    // The mute button is hit by position, 30 points in from the row's right edge, and not by its
    // id. The point lies inside the row, so this also checks that the press does not reach the row
    // and open the card.
    const ImVec2 mute{brook->rect.Max.x - 30, brook->rect.GetCenter().y};
    d.move_to(mute);
    d.press_at(mute);
    d.frames(2);

    EXPECT_TRUE(h.app.muted.contains("db-2"));
    EXPECT_FALSE(h.app.card) << "the mute button does not open the card";
    EXPECT_EQ(ws_sent(), (std::vector<std::string>{"Mute:db-2:on"}));
    const auto* me = d.find(id_of(id_of("member-row"), "db-1"));
    // The pointer rests on the user's own row first, so the missing button cannot be put down to
    // the row not being hovered.
    d.move_to(me->rect.GetCenter());
    d.frames(2);
    EXPECT_FALSE(d.find(id_of(id_of("mute-member"), "1"))) << "no mute button on the user's own row";
    ASSERT_TRUE(d.click(id_of(id_of("member-row"), "db-3")));
    d.frames(2);
    ASSERT_TRUE(h.app.card);
    EXPECT_EQ(h.app.card->user_id, "db-3");
}

TEST_F(DetailsScreen, APinJumpsAndClosesThePinsAndItsCrossUnpinsWithoutJumping) {
    h.app.pinned = {pinned("m-1", "Deploy at noon"), pinned("m-2", "  ")};
    // The pinned messages are also in the room's list, which gives the jump a message to go to.
    h.app.room_msgs = h.app.pinned;
    h.app.pinned_ids = {"m-1", "m-2"};
    h.app.show_pins = true;
    h.app.show_files = true;
    d.frames(3);
    // The text of m-2 is only spaces, so its row shows the paperclip.
    EXPECT_TRUE(shown("\xF0\x9F\x93\x8E") || shown("m-2"));
    const auto* cross = d.find(id_of(id_of("unpin"), "m-1"));
    ASSERT_TRUE(cross);
    d.press_at(cross->rect.GetCenter());
    d.frames(2);
    EXPECT_EQ(ws_sent(), (std::vector<std::string>{"Pin:m-1"}));
    EXPECT_FALSE(h.app.highlight) << "unpinning does not jump";
    EXPECT_TRUE(h.app.show_pins);
    // The pin is still listed after its cross was pressed: the request went out, but no answer has
    // changed h.app.pinned. The row is looked up afresh because frames were drawn since the last
    // lookup.
    const auto* row = d.find(id_of(id_of("pin"), "m-1"));
    ASSERT_TRUE(row);
    // A point near the row's lower left corner, clear of the cross, so the press belongs to the
    // row.
    d.press_at({row->rect.Min.x + 20, row->rect.Max.y - 8});
    d.frames(2);
    ASSERT_TRUE(h.app.highlight) << "the list did not go to the message";
    EXPECT_EQ(h.app.highlight->first, "m-1");
    EXPECT_FALSE(h.app.show_pins);
    EXPECT_TRUE(h.app.show_files) << "the other sections stay";
}

TEST_F(DetailsScreen, APinsCrossIsTheRoundIconButtonThatLightsUpUnderThePointer) {
    h.app.pinned = {pinned("m-1", "Deploy at noon")};
    h.app.room_msgs = h.app.pinned;
    h.app.show_pins = true;
    d.frames(3);
    const auto* cross = d.find(id_of(id_of("unpin"), "m-1"));
    ASSERT_TRUE(cross);
    EXPECT_FLOAT_EQ(cross->rect.GetWidth(), 20.f);
    EXPECT_FLOAT_EQ(cross->rect.GetHeight(), 20.f);
    // How far from the cross's centre the hover circle's fill reaches (0: none).
    auto circle = [&] {
        const ImU32 fill = ui::kit::to_draw(theme::active().control_hover_bg);
        const ImVec2 c = cross->rect.GetCenter();
        float reach = 0;
        // Looks through the vertices of every draw list for the exact hover colour. The limit of
        // 14 points about reaches the corners of a 20 point button (10 × √2 ≈ 14.1) and leaves out
        // shapes of the same colour elsewhere.
        for (const ImDrawList* list : ImGui::GetDrawData()->CmdLists)
            for (const ImDrawVert& v : list->VtxBuffer)
                if (v.col == fill && std::hypot(v.pos.x - c.x, v.pos.y - c.y) < 14)
                    reach = std::max(reach, std::hypot(v.pos.x - c.x, v.pos.y - c.y));
        return reach;
    };
    EXPECT_EQ(circle(), 0.f) << "only the glyph while the pointer is elsewhere";
    d.move_to(cross->rect.GetCenter());
    d.frames(1);
    // Half of 20 is 10. Anti-aliased fills in ImGui keep their full-colour vertices about half a
    // pixel inside the edge, which the tolerance of 0.75 allows for.
    EXPECT_NEAR(circle(), 10.f, 0.75f) << "a circle of the button's half side behind the glyph";
}

TEST_F(DetailsScreen, TheLastPinsFrameIsWholeInsideItsShrunkenList) {
    h.app.pinned = {pinned("m-1", "Deploy at noon"), pinned("m-2", "Ship it")};
    h.app.room_msgs = h.app.pinned;
    h.app.show_pins = true;
    d.frames(3);
    const auto* row = d.find(id_of(id_of("pin"), "m-2"));
    ASSERT_TRUE(row);
    // Three points above the frame's bottom edge. If the list ended too early, this strip would be
    // clipped and the press would not reach the pin.
    d.press_at({row->rect.GetCenter().x, row->rect.Max.y - 3});
    d.frames(2);
    ASSERT_TRUE(h.app.highlight) << "the frame's bottom is cut off by the list";
    EXPECT_EQ(h.app.highlight->first, "m-2");
}

TEST_F(DetailsScreen, TheHistorySearchSendsEachNewQueryOnceAndAHitJumps) {
    h.app.show_history = true;
    d.frames(3);
    EXPECT_TRUE(shown("Type at least 2 characters\xE2\x80\xA6"));
    d.type_text("d");
    d.frames(2);
    // One character is below the minimum of two, so the frames drawn so far must have sent
    // nothing.
    EXPECT_TRUE(h.rest_ops<net::Rest::HistorySearch>().empty());
    d.type_text("e");
    d.frames(3);
    // Three frames were drawn with "de" in the field, but only the first may send it; a second
    // command here would mean one request per frame.
    const auto sent = h.rest_ops<net::Rest::HistorySearch>();
    ASSERT_EQ(sent.size(), 1u) << "the field takes the focus when the section opens";
    EXPECT_EQ(sent[0].q, "de");
    EXPECT_EQ(sent[0].room_id, 1);
    // Stands in for the service's answer. With the answered query equal to the typed one and no
    // hits, the pane moves from waiting to the empty message.
    h.app.history_done = "de";
    d.frames(2);
    EXPECT_TRUE(shown("No matching messages."));
    h.app.history_hits = {pinned("m-9", "deploy went fine")};
    // The hit must also be in the room's list, or the jump would have no loaded message to
    // highlight.
    h.app.room_msgs = h.app.history_hits;
    d.frames(3);
    ASSERT_TRUE(d.click(id_of(id_of("hit"), "m-9")));
    d.frames(2);
    ASSERT_TRUE(h.app.highlight) << "the list did not go to the message";
    EXPECT_EQ(h.app.highlight->first, "m-9");
    EXPECT_FALSE(h.app.show_history);
}

TEST_F(DetailsScreen, TheNarrowPageShowsOneTitleLeaveAtTheBottomAndBackClosesAll) {
    // A second driver draws the same app state at phone width, so the changes below reach it
    // through the h.app it shares with the fixture.
    test::Driver narrow{{420, 780}};
    narrow.set_screen([this] { ui::draw(h.app, h.ctx); });
    narrow.frames(2);
    h.app.details_open = true;
    // Two sections are open so that a single press on back has to close more than one.
    h.app.show_pins = true;
    narrow.frames(3);
    ASSERT_TRUE(narrow.find("Members"));
    const auto* leave = narrow.find("Leave this room");
    ASSERT_TRUE(leave);
    // The button's lower edge must lie within the last 60 points of the 780 point high page, that
    // is below 720.
    EXPECT_GT(leave->rect.Max.y, 780 - 60);
    EXPECT_FALSE(narrow.find(id_of("composer-field"))) << "the page stands in place of the conversation";
    ASSERT_TRUE(narrow.click("back"));
    narrow.frames(2);
    EXPECT_FALSE(h.app.details_open || h.app.show_pins || h.app.show_files || h.app.show_history ||
                 h.app.tasks_open);
}

}  // namespace
}  // namespace tarnwick
