// The message list's plan without drawing: groups, separators, the unread
// line, muted senders, and the list's short texts.
#include <gtest/gtest.h>

#include "ui/conversation/plan.hpp"
#include "ui/conversation/row_heights.hpp"

#include <functional>
#include <unordered_set>

namespace tarnwick {
namespace {

using namespace std::chrono;
using ui::chat::Item;

// The default day is the same for all lines, so two lines in a row from one sender form a group
// unless a test gives a reason to break it.
app::Msg line(std::string id, std::string sender, std::string day = "2024-03-05", bool call = false) {
    app::Msg m;
    m.id = std::move(id);
    m.sender_id = std::move(sender);
    m.day = std::move(day);
    m.call_log = call;
    // Read from the member, as the parameter has been moved from by now. "db-1" stands for the
    // user throughout these tests.
    m.mine = m.sender_id == "db-1";
    return m;
}

// Writes a plan as one string so that a whole list is compared at once: a message id, "+" when the
// row continues the group above, and the marks that stand before it. The order of the two marks is
// fixed here; an Item holds them as separate flags.
std::string shape(const std::vector<Item>& items, const std::vector<app::Msg>& msgs) {
    std::string out;
    for (const Item& i : items) {
        if (!out.empty()) out += " ";
        if (i.unread) out += "|new|";
        if (i.day) out += "|day|";
        // Item::msg is an index into the messages, so msgs must be the same vector the plan was
        // made from.
        out += msgs[i.msg].id + (i.continuation ? "+" : "");
    }
    return out;
}

TEST(ListPlan, GroupsBreakAtSeparatorsTheUnreadLineAndCallEntries) {
    const std::vector<app::Msg> msgs = {
        line("a", "db-2"), line("b", "db-2"),                       // b continues a
        line("c", "db-2", "2024-03-06"),                             // a new day starts a group
        line("d", "db-2", "2024-03-06"),                             // the unread line breaks it
        line("e", "db-2", "2024-03-06", true),                       // a call never continues
        line("f", "db-2", "2024-03-06"),                             // nor does the row after it
        line("g", "db-1", "2024-03-06"), line("h", "db-2", ""),      // no day: no separator
    };
    // The first row gets a day separator too, having no earlier day to match. g breaks the group
    // by its sender, and h, with an empty day, starts a group after g without a separator.
    EXPECT_EQ(shape(ui::chat::plan(msgs, {}, "d"), msgs), "|day|a b+ |day|c |new|d e f g h");
}

TEST(ListPlan, MutedSendersAreLeftOutButNeverTheUsersOwn) {
    std::vector<app::Msg> msgs = {line("a", "db-2"), line("b", "db-3"), line("c", "db-2"), line("d", "db-1")};
    // The user's own id is in the muted set on purpose: d is marked as mine and must stay, while b
    // goes.
    const std::unordered_set<std::string> muted = {"db-3", "db-1"};
    // With the muted line gone, c continues a's group.
    EXPECT_EQ(shape(ui::chat::plan(msgs, muted, ""), msgs), "|day|a c+ d");
}

TEST(ListPlan, TheNewMessagesLineStandsBeforeTheDaySeparatorOfItsMessage) {
    std::vector<app::Msg> msgs = {line("a", "db-2"), line("b", "db-2", "2024-03-06")};
    auto items = ui::chat::plan(msgs, {}, "b");
    ASSERT_EQ(items.size(), 2u);
    // b has the same sender as a, so without its two marks it would continue the group; either
    // mark is enough to stop that.
    EXPECT_TRUE(items[1].unread && items[1].day && !items[1].continuation);
}

TEST(ListTexts, DayLabels) {
    // Today is passed in, so the labels do not depend on the clock or the time zone of the
    // machine.
    const year_month_day today{year{2024}, month{3}, day{7}};
    EXPECT_EQ(ui::chat::day_label("2024-03-07", today), "Today");
    EXPECT_EQ(ui::chat::day_label("2024-03-06", today), "Yesterday");
    EXPECT_EQ(ui::chat::day_label("2024-03-04", today), "Mar 4, 2024");
    EXPECT_EQ(ui::chat::day_label("2024-03-09", today), "Mar 9, 2024") << "days ahead are dated";
    EXPECT_EQ(ui::chat::day_label("2023-12-31", today), "Dec 31, 2023");
    // Text that is not a date comes back unchanged, and so does a well-formed one that names no
    // real day, as February 2024 ends on the 29th.
    EXPECT_EQ(ui::chat::day_label("yesterday-ish", today), "yesterday-ish");
    EXPECT_EQ(ui::chat::day_label("2024-02-30", today), "2024-02-30") << "no such day";
}

TEST(ListTexts, PillCallLabelsAndTruncation) {
    EXPECT_EQ(ui::chat::pill_text(1), "New message");
    EXPECT_EQ(ui::chat::pill_text(2), "2 new messages");

    struct Case {
        const char* text;
        const char* label;
        bool missed;
    };
    // The first two rows differ in case from their labels, so matching ignores case. The last two
    // keep their text: a sentence that mentions a missed call is still flagged as missed, while
    // "Calling" merely starts like a call entry and is neither relabelled nor flagged.
    for (const Case& c : {Case{"MISSED call", "Missed call", true}, Case{"declined call", "Declined call", true},
                          Case{"call \xC2\xB7 3:04", "Voice call \xC2\xB7 3:04", false},
                          Case{"Call \xC2\xB7 0:12", "Voice call \xC2\xB7 0:12", false},
                          Case{"Call was missed by Ada", "Call was missed by Ada", true},
                          Case{"Calling", "Calling", false}}) {
        auto l = ui::chat::call_label(c.text);
        EXPECT_EQ(l.text, c.label) << c.text;
        EXPECT_EQ(l.missed, c.missed) << c.text;
    }

    // The first five characters are "abc" and two blanks; the blanks are dropped before the mark
    // is added. A text of exactly the limit is not cut. In the accented cases each character takes
    // two bytes, so three of them are six bytes yet fit a limit of 3.
    EXPECT_EQ(ui::chat::truncate("abc   def", 5), "abc\xE2\x80\xA6");
    EXPECT_EQ(ui::chat::truncate("abcde", 5), "abcde");
    EXPECT_EQ(ui::chat::truncate("\xC3\xA9\xC3\xA9\xC3\xA9", 3), "\xC3\xA9\xC3\xA9\xC3\xA9") << "characters, not bytes";
    EXPECT_EQ(ui::chat::truncate("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9\xE2\x80\xA6");
}

TEST(ListTexts, MentionNamesLongestFirstWithoutBlanksOrRepeats) {
    // Sorted by length with ties left in place, the names are Ann Lee, Ann Lee, Ann, Bob, Ann.
    // Only the first two are equal neighbours, so the last Ann survives behind Bob. Longest first
    // means that code trying the names in order meets "Ann Lee" before "Ann".
    EXPECT_EQ(ui::chat::mention_names({"Ann", " ", "Ann Lee", "Bob", "Ann Lee", "", "Ann"}),
              (std::vector<std::string>{"Ann Lee", "Ann", "Bob", "Ann"}))
        << "equal lengths keep their order; only a repeat right after its twin goes";
}

TEST(RowHeights, HeightsFollowTheirMessagesWhenOlderOnesArePrepended) {
    std::vector<app::Msg> msgs = {line("c", "db-2"), line("d", "db-2")};
    ui::chat::RowHeights h;
    const app::View room = app::View::room_of(7);
    // A sync comes first, because measured() speaks of rows by their index in the list last
    // synced. The last argument is the width the heights hold for.
    h.sync(room, ui::chat::plan(msgs, {}, ""), msgs, 500);
    h.measured(0, 80);
    h.measured(1, 40);
    // The estimate is the mean of the measured rows: (80 + 40) / 2.
    EXPECT_FLOAT_EQ(h.estimate(), 60);

    msgs.insert(msgs.begin(), {line("a", "db-3"), line("b", "db-3")});
    h.sync(room, ui::chat::plan(msgs, {}, ""), msgs, 500);
    // c and d have moved from rows 0 and 1 to 2 and 3 and took their heights along, so heights
    // follow the message and not the index. The two new rows get the estimate of 60.
    EXPECT_EQ(h.heights, (std::vector<float>{60, 60, 80, 40}));
    // One entry more than there are rows: the last, 240, is the height of the whole list.
    EXPECT_EQ(h.tops(), (std::vector<float>{0, 60, 120, 200, 240}));
    EXPECT_EQ(ui::chat::row_at(h.tops(), 119.5f), 1u);
    EXPECT_EQ(ui::chat::row_at(h.tops(), 120), 2u) << "a row whose bottom is the line is above it";
    EXPECT_EQ(ui::chat::row_at(h.tops(), -5), 0u);
    // Below the last row the answer is 4, one past the four rows, so it must be checked before it
    // is used as an index. Above the list it is clamped to row 0.
    EXPECT_EQ(ui::chat::row_at(h.tops(), 300), 4u);
    EXPECT_EQ(h.row_of("c"), 2u);
    EXPECT_FALSE(h.row_of("x"));

    // Another width keeps the heights as guesses only.
    h.sync(room, ui::chat::plan(msgs, {}, ""), msgs, 300);
    // No row has been measured at the width of 300, so the estimate falls back to its starting
    // value of 56, while c keeps its old 80 until it is measured again.
    EXPECT_FLOAT_EQ(h.estimate(), 56);
    EXPECT_FLOAT_EQ(h.heights[2], 80);
    // Another conversation starts over.
    h.sync(app::View::room_of(8), ui::chat::plan(msgs, {}, ""), msgs, 300);
    EXPECT_EQ(h.heights, (std::vector<float>{56, 56, 56, 56}));
}

// The list asks for its plan every frame: it is made again only when what it
// reads changed, and then it is what `plan` gives.
TEST(RowHeights, ThePlanIsMadeAgainOnlyWhenWhatItReadsChanged) {
    std::vector<app::Msg> msgs = {line("a", "db-2"), line("b", "db-2"), line("c", "db-3")};
    ui::chat::RowHeights h;
    const app::View room = app::View::room_of(7);
    // Compares with a plan made afresh from msgs, which is captured by reference and so includes
    // the changes made so far. The ASSERT leaves just this lambda, which keeps the loop from
    // indexing past a shorter plan.
    auto same_as_plan = [&](const std::vector<ui::chat::Item>& got, const std::unordered_set<std::string>& muted,
                            std::string_view unread) {
        const auto want = ui::chat::plan(msgs, muted, unread);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].msg, want[k].msg) << k;
            EXPECT_EQ(got[k].unread, want[k].unread) << k;
            EXPECT_EQ(got[k].day, want[k].day) << k;
            EXPECT_EQ(got[k].continuation, want[k].continuation) << k;
        }
    };
    // The rows are returned by reference, so the pointer is used at once and not kept past the
    // changes below.
    const auto* first = &h.plan_rows(room, msgs, {}, "");
    same_as_plan(*first, {}, "");
    EXPECT_EQ(h.plan_rows(room, msgs, {}, "").size(), 3u);

    struct Change {
        const char* what;
        std::function<void()> apply;
        std::unordered_set<std::string> muted;
        std::string unread;
        app::View view;
    };
    // The steps build on each other: messages added by one stay for the next, and the muted sender
    // and the unread line are repeated so that each row alters a single input. The last row
    // changes nothing but the room.
    const Change changes[] = {
        {"a message arrives", [&] { msgs.push_back(line("d", "db-3")); }, {}, "", room},
        {"older messages come", [&] { msgs.insert(msgs.begin(), line("0", "db-3", "2024-03-04")); }, {}, "", room},
        {"a sender is muted", [] {}, {"db-3"}, "", room},
        {"the unread line moves", [] {}, {"db-3"}, "b", room},
        {"another room", [] {}, {"db-3"}, "b", app::View::room_of(8)},
    };
    for (const Change& c : changes) {
        // The change has to be in msgs before the rows are asked for, as both sides of the
        // comparison read it.
        c.apply();
        SCOPED_TRACE(c.what);
        same_as_plan(h.plan_rows(c.view, msgs, c.muted, c.unread), c.muted, c.unread);
    }
}

}  // namespace
}  // namespace tarnwick
