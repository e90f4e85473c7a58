// The open conversation drawn by the router in the headless driver: the
// composer's keys, sending refused while offline, the retry bar, the list
// laying out only the rows near the view, older pages asked for once and
// prepended without moving the view whatever the scroll did meanwhile, the
// jump pill, and the widths of a narrow window with the details pane open.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/repaint.hpp"
#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "kit/colour.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;
using CM = protocol::ClientMessage;

app::Msg line(int i, const std::string& sender = "db-2") {
    app::Msg m = test::room_line(fmt::format("m-{}", i), fmt::format("line {}", i), sender);
    m.ts = fmt::format("2024-03-05T10:00:{:02}Z", i % 60);
    return m;
}

class Conversation : public ::testing::Test {
protected:
    void SetUp() override {
        test::open_general(h);
        h.app.jump_bottom = false;
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
    }
    void fill(int n, int from = 0) {
        for (int i = from; i < from + n; ++i) h.app.room_msgs.push_back(line(i, i % 3 ? "db-2" : "db-1"));
    }
    // Every command the state sent so far (the tap hands each over once).
    const std::vector<net::NetCommand>& commands() {
        for (auto& c : h.net.sent()) sent_.push_back(std::move(c));
        return sent_;
    }
    std::vector<std::string> chats() {
        std::vector<std::string> out;
        for (const auto& c : commands())
            if (auto* ws = std::get_if<net::NetCommand::Ws>(&c.kind))
                if (auto* chat = ws->message.get_if<CM::Chat>()) out.push_back(chat->message);
        return out;
    }
    std::size_t count_sent(const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& c : commands()) n += test::describe_command(c).rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<const ui::kit::WidgetEntry*> lines_drawn() {
        std::vector<const ui::kit::WidgetEntry*> out;
        for (const auto& e : ui::kit::widget_log())
            if (e.role == ui::kit::Role::Label && e.label.rfind("line ", 0) == 0) out.push_back(&e);
        return out;
    }
    // An older page of `count` lines numbered below `before`, each
    // `lines` lines of text high.
    static net::NetEvent::OlderRoomHistory older_page(int before, int count, int lines = 1) {
        net::NetEvent::OlderRoomHistory page;
        page.room_id = 1;
        page.has_more = true;
        for (int i = before - count; i < before; ++i) {
            protocol::ChatEntry e = test::chat_entry(fmt::format("m-{}", i), "db-2", "2024-03-05T09:00:00Z");
            e.message = fmt::format("line {}", i);
            for (int l = 1; l < lines; ++l) e.message += "\nmore";
            page.messages.push_back(e);
        }
        return page;
    }
    // The lines wholly inside the list's visible part, with their tops.
    std::vector<std::pair<std::string, float>> lines_in_view() {
        std::vector<std::pair<std::string, float>> out;
        for (const auto* e : lines_drawn())
            if (e->rect.Min.y > 120 && e->rect.Max.y < 560) out.emplace_back(e->label, e->rect.Min.y);
        return out;
    }
    // A point over the message list, between the header and the composer.
    ImVec2 list_centre() const { return {590, 300}; }

    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
    std::vector<net::NetCommand> sent_;
};

TEST_F(Conversation, EnterSendsShiftEnterBreaksTheLineAndEnterMidTextSendsTheTextUnchanged) {
    fill(3);
    d.frames(3);
    ASSERT_TRUE(d.click(id_of("composer-field")));
    d.type_text("hello");
    d.press(ImGuiKey_Enter, ui::kit::k_shift);
    d.type_text("there");
    EXPECT_EQ(h.app.composer_text, "hello\nthere");
    d.press(ImGuiKey_Enter);
    EXPECT_EQ(chats(), (std::vector<std::string>{"hello\nthere"}));
    EXPECT_EQ(h.app.composer_text, "");

    d.type_text("abc");
    d.press(ImGuiKey_LeftArrow);
    d.press(ImGuiKey_Enter);
    EXPECT_EQ(chats(), (std::vector<std::string>{"hello\nthere", "abc"}));
    const auto* field = d.find(id_of("composer-field"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->focused) << "sending by Enter keeps the focus in the field";

    d.type_text("   ");
    d.press(ImGuiKey_Enter);
    EXPECT_EQ(chats().size(), 2u) << "a blank text is not sent";
}

TEST_F(Conversation, WhileOfflineEnterKeepsTheTextAndQueuesTheNotice) {
    fill(3);
    h.app.conn = app::ConnState::Disconnected;
    d.frames(3);
    ASSERT_TRUE(d.click(id_of("composer-field")));
    d.type_text("later");
    d.press(ImGuiKey_Enter);
    EXPECT_TRUE(chats().empty());
    EXPECT_EQ(h.app.composer_text, "later");
    ASSERT_TRUE(h.app.pending_notice);
    EXPECT_EQ(h.app.pending_notice->text, "Not connected \xE2\x80\x93 message not sent.");
}

// The private header's phone places the call with the partner, and the call
// screen takes over.
TEST_F(Conversation, ThePrivateHeadersCallButtonInvitesThePartnerOnce) {
    app::Contact brook;
    brook.peer_id = "db-2";
    brook.name = "Brook Mendel";
    h.app.contacts.push_back(brook);
    h.app.view = app::View::pm_of("db-2");
    d.frames(3);
    auto invites = [this] {
        std::vector<std::string> peers;
        for (const auto& c : commands())
            if (auto* ws = std::get_if<net::NetCommand::Ws>(&c.kind))
                if (auto* invite = ws->message.get_if<CM::CallInvite>()) peers.push_back(invite->to);
        return peers;
    };
    ASSERT_TRUE(d.click("Voice call"));
    d.frames(1);
    EXPECT_EQ(invites(), std::vector<std::string>{"db-2"});
    ASSERT_TRUE(h.app.call);
    EXPECT_EQ(h.app.call->peer_name, "Brook Mendel");
    d.frames(2);
    EXPECT_FALSE(d.find("Voice call")) << "the call screen stands over the conversation";
    EXPECT_EQ(invites().size(), 1u);
}

TEST_F(Conversation, TheRetryBarShowsFromTheTenthFailedAttemptAndRetryHidesIt) {
    fill(3);
    h.app.conn = app::ConnState::Disconnected;
    h.app.reconnects = 9;
    d.frames(3);
    EXPECT_FALSE(d.find("Retry"));
    h.app.reconnects = 10;
    d.frames(3);
    const auto* retry = d.find("Retry");
    ASSERT_TRUE(retry);
    const auto* field = d.find(id_of("composer-field"));
    ASSERT_TRUE(field);
    EXPECT_GT(retry->rect.Min.y, field->rect.Max.y) << "the bar sits below the composer";
    ASSERT_TRUE(d.click("Retry"));
    EXPECT_EQ(h.app.reconnects, 0u);
    d.frames(2);
    EXPECT_FALSE(d.find("Retry"));
    h.app.conn = app::ConnState::Connected;
    h.app.reconnects = 12;
    d.frames(2);
    EXPECT_FALSE(d.find("Retry")) << "a live connection never shows the bar";
}

TEST_F(Conversation, OnlyTheRowsNearTheViewAreLaidOutAndTheListOpensAtTheEnd) {
    fill(10000);
    h.app.jump_bottom = true;
    h.app.settle_frames = 3;
    d.frames(8);
    auto drawn = lines_drawn();
    ASSERT_FALSE(drawn.empty());
    EXPECT_LT(drawn.size(), 60u) << "rows far from the view were laid out";
    EXPECT_TRUE(d.find("line 9999")) << "the list does not open at its end";
    EXPECT_FALSE(d.find("line 0"));
    const auto* last = d.find("line 9999");
    const auto* field = d.find(id_of("composer-field"));
    ASSERT_TRUE(last && field);
    EXPECT_LT(last->rect.Max.y, field->rect.Min.y) << "the newest line is hidden behind the composer";
    EXPECT_GT(last->rect.Max.y, field->rect.Min.y - 120) << "the newest line is not at the end of the view";
}

// However long the first page, the room opens at its end and the next line
// to arrive is in view.
TEST_F(Conversation, AFirstPageOfEighteenThousandLinesOpensAtItsEndAndTheNextLineShows) {
    fill(50);
    h.app.room_more = true;
    h.app.jump_bottom = true;
    d.frames(4);
    for (int i = 0; i < 30; ++i) d.wheel(3, list_centre());
    d.frames(2);
    protocol::ServerMessage::RoomHistory page;
    page.room_id = 1;
    for (int i = 0; i < 18000; ++i) {
        protocol::ChatEntry e = test::chat_entry(fmt::format("m-{}", i), "db-2", "2024-03-05T10:00:00Z");
        e.message = fmt::format("line {}", i);
        page.messages.push_back(std::move(e));
    }
    h.server(std::move(page));
    d.frames(8);
    const auto* field = d.find(id_of("composer-field"));
    ASSERT_TRUE(field);
    const auto* last = d.find("line 17999");
    ASSERT_TRUE(last) << "the list does not open at its end";
    EXPECT_LT(last->rect.Max.y, field->rect.Min.y);
    EXPECT_GT(last->rect.Max.y, field->rect.Min.y - 120) << "the newest line is not at the end of the view";
    EXPECT_FALSE(d.find("line 0"));

    h.server(protocol::ServerMessage::UserChat{"db-2", "m-18000", "line 18000", std::nullopt});
    d.frames(4);
    const auto* next = d.find("line 18000");
    ASSERT_TRUE(next) << "the line sent next is out of view";
    EXPECT_LT(next->rect.Max.y, field->rect.Min.y);
}

// A shared file's name is the sender's to choose: an override would make
// "invoice\u202Efdp.exe" read "invoiceexe.pdf", a newline would draw a second
// line over the size.
TEST_F(Conversation, AFileCardShowsItsNameWithoutBidiControlsOnOneLine) {
    app::Msg m = line(0);
    m.text = "";
    protocol::FileRef file;
    file.id = 7;
    file.filename = "invoice\u202Efdp.exe\nsecond";
    file.mime = "application/octet-stream";
    file.size = 2048;
    m.files.push_back(file);
    h.app.room_msgs.push_back(m);
    h.app.jump_bottom = true;
    d.frames(4);
    EXPECT_TRUE(d.find("invoicefdp.exe\uFFFDsecond"));
    for (const auto& e : ui::kit::widget_log()) {
        EXPECT_EQ(e.label.find("\u202E"), std::string::npos) << e.label;
        EXPECT_EQ(e.label.find('\n'), std::string::npos) << e.label;
    }
}

TEST_F(Conversation, ScrollingToTheTopAsksForOnePageAndThePrependedPageMovesNothing) {
    fill(40);
    h.app.room_more = true;
    h.app.jump_bottom = true;
    d.frames(6);
    ASSERT_EQ(count_sent("Rest:OlderRoomHistory"), 0u) << "asked while following the end";
    for (int i = 0; i < 60 && count_sent("Rest:OlderRoomHistory") == 0; ++i) d.wheel(3, list_centre());
    d.frames(4);
    ASSERT_TRUE(d.find("line 0"));
    EXPECT_LT(h.app.list_metrics.first, 80) << "asked before the top was near";
    EXPECT_EQ(count_sent("Rest:OlderRoomHistory"), 1u);
    d.wheel(2, list_centre());
    d.frames(3);
    EXPECT_EQ(count_sent("Rest:OlderRoomHistory"), 1u) << "a second page asked before the first arrived";

    const auto* before = d.find("line 3");
    ASSERT_TRUE(before);
    const float y = before->rect.Min.y;
    h.app.older_room_page(older_page(0, 50));
    for (int i = 0; i < 4; ++i) {
        d.frame();
        const auto* after = d.find("line 3");
        ASSERT_TRUE(after) << "frame " << i;
        EXPECT_NEAR(after->rect.Min.y, y, 1.f) << "frame " << i;  // the offset is kept in whole pixels
    }
    EXPECT_EQ(h.app.room_msgs.size(), 90u);
    EXPECT_EQ(count_sent("Rest:OlderRoomHistory"), 1u) << "the page arrived where the view was; no second ask";
}

// How the view stood before an older page arrived, and what it did in the
// frame the page came in.
struct PageArrival {
    std::string name;
    int steps_before;       // wheel steps up (two notches each) since the ask, the last one just before
    bool wheel_with_page;   // a wheel step up in the frame the page arrives
    bool tall_page;         // the page's rows run over several lines; their heights are unknown
};

class OlderPage : public Conversation, public ::testing::WithParamInterface<PageArrival> {};

TEST_P(OlderPage, KeepsTheLinesInViewWhereTheyWere) {
    const PageArrival& c = GetParam();
    fill(200);
    h.app.room_more = true;
    h.app.jump_bottom = true;
    d.frames(6);
    for (int i = 0; i < 6; ++i) d.wheel(2, list_centre());
    d.frames(3);
    h.app.room_loading = true;  // a page was asked for
    d.frames(2);
    d.move_to(list_centre());
    for (int i = 0; i < c.steps_before; ++i) d.wheel(2);
    if (c.steps_before == 0) d.frames(3);

    const auto before = lines_in_view();
    ASSERT_GE(before.size(), 3u);
    h.app.older_room_page(older_page(0, 50, c.tall_page ? 4 : 1));
    ASSERT_EQ(h.app.room_msgs.size(), 250u);
    float moved = 0;
    if (c.wheel_with_page) {
        d.wheel(2);
        moved = 2 * ui::kit::k_wheel_points;
    }
    for (int f = 0; f < 4; ++f) {
        if (f > 0 || !c.wheel_with_page) d.frame();
        for (const auto& [label, y] : before) {
            const auto* after = d.find(label);
            ASSERT_TRUE(after) << label << " left the view, frame " << f;
            EXPECT_NEAR(after->rect.Min.y, y + moved, 1.f) << label << ", frame " << f;
        }
    }
}

TEST_F(Conversation, ThePageOnItsWayShowsTheToolkitsSpinnerFourteenPointsHighBesideItsLabel) {
    fill(3);
    h.app.room_more = true;
    h.app.room_loading = true;
    d.frames(3);
    const auto* label = d.find("Loading earlier messages\xE2\x80\xA6");
    ASSERT_TRUE(label);
    // The spinner's square ends 8 points before the label; its centre is 7 in.
    const ImVec2 centre{label->rect.Min.x - 15, label->rect.GetCenter().y};
    const ImU32 rgb = ui::kit::to_draw(theme::active().text_faint) & ~IM_COL32_A_MASK;
    float reach = 0;
    int painted = 0;
    for (const ImDrawList* list : ImGui::GetDrawData()->CmdLists) {
        for (const ImDrawVert& v : list->VtxBuffer) {
            if ((v.col & ~IM_COL32_A_MASK) != rgb || v.pos.x >= label->rect.Min.x - 4) continue;
            if (std::abs(v.pos.y - centre.y) > 12 || v.pos.x < centre.x - 12) continue;
            reach = std::max(reach, std::hypot(v.pos.x - centre.x, v.pos.y - centre.y));
            ++painted;
        }
    }
    ASSERT_GT(painted, 0) << "no spinner beside the label";
    // A ring of radius 6 with its stroke and smoothed edge: 14 points across.
    EXPECT_NEAR(reach, 7.f, 0.5f);
}

TEST_F(Conversation, APageArrivingAfterAJumpToTheEndLeavesTheListAtTheEnd) {
    fill(200);
    h.app.room_more = true;
    h.app.jump_bottom = true;
    d.frames(6);
    const auto* newest = d.find("line 199");
    ASSERT_TRUE(newest);
    const float end_y = newest->rect.Min.y;
    for (int i = 0; i < 8; ++i) d.wheel(2, list_centre());
    h.app.room_loading = true;
    d.frames(2);
    ASSERT_FALSE(d.find("line 199"));
    h.app.jump_bottom = true;  // as the pill does
    d.frames(2);
    h.app.older_room_page(older_page(0, 50, 3));
    for (int f = 0; f < 4; ++f) {
        d.frame();
        newest = d.find("line 199");
        ASSERT_TRUE(newest) << "frame " << f;
        EXPECT_NEAR(newest->rect.Min.y, end_y, 1.f) << "frame " << f;
    }
    d.advance(2);  // past the time the list follows the end after a jump
    d.frames(3);
    newest = d.find("line 199");
    ASSERT_TRUE(newest);
    EXPECT_NEAR(newest->rect.Min.y, end_y, 1.f);
    EXPECT_TRUE(h.app.at_bottom);
}

TEST_F(Conversation, ScrollingUpIntoRowsNeverMeasuredMovesTheLinesByTheWheelAlone) {
    fill(60);
    h.app.room_more = true;
    h.app.jump_bottom = true;
    d.frames(6);
    for (int i = 0; i < 30 && h.app.list_metrics.first > 400; ++i) d.wheel(2, list_centre());
    d.frames(2);
    h.app.older_room_page(older_page(0, 50, 5));
    d.frames(2);
    d.move_to(list_centre());
    for (int step = 0; step < 30; ++step) {
        const auto before = lines_in_view();
        ASSERT_FALSE(before.empty()) << "step " << step;
        d.wheel(2);
        if (h.app.list_metrics.first < 1) break;  // the top: the wheel moves nothing more
        std::size_t compared = 0;
        for (const auto& [label, y] : before) {
            const auto* after = d.find(label);
            if (!after || after->rect.Max.y > 560) continue;
            ++compared;
            EXPECT_NEAR(after->rect.Min.y, y + 2 * ui::kit::k_wheel_points, 1.f) << label << ", step " << step;
        }
        EXPECT_GT(compared, 0u) << "step " << step;
    }
}

std::vector<PageArrival> page_arrivals() {
    std::vector<PageArrival> out{
        {"AtRest", 0, false, false},
        {"AtRestTallRows", 0, false, true},
        {"WithAWheelStep", 3, true, false},
        {"WithAWheelStepTallRows", 3, true, true},
    };
    // Scrolled on after the ask, up to far beyond the row that stood at the
    // top when the page was asked for.
    for (int steps = 1; steps <= 16; ++steps)
        out.push_back({fmt::format("After{}WheelSteps{}", steps, steps % 2 ? "" : "TallRows"), steps, false, steps % 2 == 0});
    return out;
}

void PrintTo(const PageArrival& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Arrivals, OlderPage, ::testing::ValuesIn(page_arrivals()),
                         [](const ::testing::TestParamInfo<PageArrival>& i) { return i.param.name; });

// A line arriving at the end is followed into view within a few frames; the
// list then asks for none, long before the time it follows the end is over.
TEST_F(Conversation, ALineArrivingAtTheEndSettlesInAFewFramesAndThenAsksForNone) {
    // Frames while one is asked for at once (the header's connection dot
    // asks for one seconds away, which is not the list's).
    auto settle = [&] {
        repaint::take_due(repaint::Clock::now());
        int n = 0;
        while (n < 120) {
            d.frame();
            ++n;
            if (!repaint::take_due(repaint::Clock::now())) break;
        }
        return n;
    };
    fill(200);
    h.app.jump_bottom = true;
    settle();
    d.advance(2);
    settle();
    h.app.room_msgs.push_back(line(200));
    h.app.jump_bottom = true;  // as an arrival at the end does
    const int frames = settle();
    EXPECT_LE(frames, 12) << "the list kept drawing after it came to rest";
    EXPECT_GT(h.app.older_asked_at, d.time()) << "it came to rest only when the follow window ended";
    const auto* newest = d.find("line 200");
    const auto* field = d.find(id_of("composer-field"));
    ASSERT_TRUE(newest && field) << "the new line is not shown";
    EXPECT_LT(newest->rect.Max.y, field->rect.Min.y);
    EXPECT_GT(newest->rect.Max.y, field->rect.Min.y - 120) << "the new line is not at the end of the view";
}

TEST_F(Conversation, ThePillCountsWhatArrivedBelowAndTakesTheListToTheEnd) {
    fill(200);
    h.app.jump_bottom = true;
    d.frames(6);
    for (int i = 0; i < 10; ++i) d.wheel(3, list_centre());
    d.frames(3);
    ASSERT_FALSE(h.app.at_bottom);
    h.app.room_msgs.push_back(line(200));
    h.app.room_msgs.push_back(line(201));
    h.app.below = {h.app.view, 2};
    d.frames(2);
    ASSERT_TRUE(d.find("2 new messages"));
    EXPECT_FALSE(d.find("line 201"));
    ASSERT_TRUE(d.click("2 new messages"));
    d.frames(6);
    EXPECT_EQ(h.app.below.second, 0u);
    EXPECT_FALSE(d.find("2 new messages"));
    EXPECT_TRUE(d.find("line 201"));
    EXPECT_TRUE(h.app.at_bottom);
}

TEST_F(Conversation, AtSixHundredFortyPointsWithThePaneOpenNothingHasANegativeWidth) {
    test::Driver narrow{{640, 700}};
    fill(20);
    h.app.details_open = true;
    h.app.tasks_open = true;
    narrow.set_screen([this] { ui::draw(h.app, h.ctx); });
    narrow.frames(4);
    ASSERT_FALSE(ui::kit::widget_log().empty());
    for (const auto& e : ui::kit::widget_log()) {
        EXPECT_GE(e.rect.GetWidth(), 0) << e.label;
        EXPECT_LE(e.rect.Max.x, 640.5f) << e.label;
    }
    ASSERT_TRUE(narrow.find(id_of("composer-field")));
}

}  // namespace
}  // namespace tarnwick
