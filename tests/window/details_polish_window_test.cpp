// The room's side panes in a real window, read from their pixels and their
// widgets' places: one-line messages stand centred, the task pane's scroll
// bar keeps off the rows, a delete confirmation opens in view with its text
// at its margin, two open tasks stay two blocks, and a task card is as wide
// as a task and its assignee need.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/room_state.hpp"
#include "support/screen_window.hpp"

namespace tarnwick {
namespace {

using ui::kit::Role;

// Three lists of Ada's, long enough that the pane scrolls.
void with_lists(app::App& s) {
    // The same six titles go into each list, so a lookup by title is unambiguous only when a
    // single list is kept.
    const char* words[] = {"Write the release notes", "Tag the build", "Update the download page",
                           "Tell the support team", "Check the installer", "Close the milestone"};
    for (std::int32_t l = 1; l <= 3; ++l) {
        protocol::TaskList list;
        list.id = l;
        list.room_id = 1;
        list.title = "Release 2." + std::to_string(l);
        list.created_by = "db-1";
        // Ids are the list's number times ten plus the index, so list 1 holds 10 to 15. They stay
        // unique while a list has at most ten items. Only the first item is done, which makes each
        // list's count "1/6".
        for (std::int32_t i = 0; i < 6; ++i) list.items.push_back(test::task_item(l * 10 + i, l, words[i], i == 0 ? "done" : "open"));
        s.tasks.lists.push_back(list);
    }
    s.tasks_open = true;
}

// Sum of the three channel differences: (250, 250, 250) against (248, 249, 250) gives 3, which
// passes as the same colour under the limit of 4 used below.
int distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The centre of what is inked along the rows of `r`, against the colour at
// its left end.
float ink_centre(const test::Drawn& d, const ImRect& band, float x0, float x1) {
    // The ground is read one pixel in from x0 at mid-height, so that spot must be free of ink or
    // the text would be measured against the wrong colour.
    const auto ground = d.pixel(x0 + 1, band.GetCenter().y);
    const auto span = d.ink_span(band.Min.y, band.Max.y, x0, x1, ground, 90);
    // Both ends of the span are inked pixels, hence the 1: ink from 100 to 199 covers 100 to 200
    // and centres on 150. Without ink the result is -1, far from any centre expected below, so
    // blank text fails the comparison.
    return span ? (span->first + span->second + 1) * 0.5f : -1.f;
}

class DetailsPolish : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the window
    // without checking it again. Each test gets a fixture, and so a window, of its own.
    void SetUp() override { ASSERT_TRUE(win.ready()) << win.error(); }
    test::ScreenWindow win;
};

TEST_F(DetailsPolish, OneLineMessagesOfThePanesStandCentred) {
    struct Case {
        const char* what;
        void (*set)(app::App&);
        const char* text;
    } cases[] = {
        {"search-short", [](app::App& s) { s.show_history = true; s.history_query = "a"; }, "Type at least 2 characters\xE2\x80\xA6"},
        {"search-none",
         [](app::App& s) {
             s.show_history = true;
             // With all three at the same word and no results added, the pane is expected to
             // report an empty result.
             s.history_query = s.history_sent = s.history_done = "zebra";
         },
         "No matching messages."},
        {"tasks-none", [](app::App& s) { s.tasks_open = true; }, "No task lists in this room yet"},
    };
    for (const Case& c : cases) {
        for (const int width : {1180, 560}) {
            for (const char* palette : test::k_four_palettes) {
                SCOPED_TRACE(std::string(c.what) + " " + palette + " " + std::to_string(width));
                // A new App for each draw, so that one case's pane or query cannot show up in the
                // next.
                app::App s;
                test::in_general(s);
                c.set(s);
                const test::Drawn d = win.draw(s, {width, 780, palette, 8,
                                                   std::string("centred-") + c.what + "-" + palette + "-" +
                                                       (width > 600 ? "wide" : "narrow")});
                const auto* label = d.find(c.text, Role::Label);
                ASSERT_TRUE(label);
                // The pane's content: the search field spans it; the task
                // header runs from "Tasks" to the pane's right margin.
                float left = 0, right = 0;
                // The field's presence tells the search pane from the task pane, and each has its
                // own way to find the content's edges.
                if (const auto* field = d.find("Search history\xE2\x80\xA6", Role::TextEdit)) {
                    // The edit's text area runs from 38 in (after the icon) to 12 short.
                    left = field->rect.Min.x - 38;
                    right = field->rect.Max.x + 12;
                } else {
                    const auto* title = d.find("Nothing yet", Role::Label);
                    const auto* add = d.find("New list", Role::Button);
                    ASSERT_TRUE(title && add);
                    left = title->rect.Min.x;
                    right = add->rect.Max.x;
                    // Where the pane has a Close button, that button marks the right edge in place
                    // of "New list".
                    if (const auto* close = d.find("Close", Role::Button)) right = close->rect.Max.x;
                }
                // Measured from the ink, not the label's rectangle, which could be centred while
                // the text inside it is not. With edges at 700 and 1100 the ink must centre
                // between 897 and 903.
                EXPECT_NEAR(ink_centre(d, label->rect, left, right), (left + right) * 0.5f, 3);
            }
        }
    }
}

TEST_F(DetailsPolish, TheTaskPanesScrollBarStandsClearOfTheRows) {
    for (const int width : {1180, 560}) {
        app::App s;
        test::in_general(s);
        with_lists(s);
        const test::Drawn d = win.draw(s, {width, 780, "light", 8, "task-pane-bar-" + std::to_string(width)});
        const ui::kit::WidgetEntry* bar = nullptr;
        // Bars starting in the left 40% of the window are passed over, that is up to 472 at 1180
        // wide and 224 at 560. If several remain, the last one logged is taken.
        for (const auto& e : d.log)
            if (e.label == "Scroll bar" && e.rect.GetWidth() > 0 && e.rect.Min.x > width * 0.4f) bar = &e;
        ASSERT_TRUE(bar) << width << ": the pane does not scroll";
        int checked = 0;
        for (const auto& e : d.log) {
            // These are the labels looked for at the right end of the headers and rows; "1/6"
            // depends on the one done item in with_lists.
            const bool row_end = e.label == "1/6" || e.label == "Delete list" || e.label == "Delete" || e.label == "Rename";
            // Leaves out what ends more than 300 above the bar's top or starts below the window's
            // bottom edge.
            if (!row_end || e.rect.Max.y < bar->rect.Min.y - 300 || e.rect.Min.y > 780) continue;
            EXPECT_LE(e.rect.Max.x, bar->rect.Min.x) << width << " " << e.label << " runs under the bar";
            ++checked;
        }
        // Without this the loop could pass by matching nothing; at least three entries must have
        // been compared.
        EXPECT_GT(checked, 2) << width;
    }
}

TEST_F(DetailsPolish, ADeleteConfirmationNearTheBottomOpensInViewWithItsTextAtItsMargin) {
    for (const int width : {1180, 560}) {
        app::App s;
        test::in_general(s);
        with_lists(s);
        test::Drawn d = win.draw(s, {width, 780, "light"});
        // The bin of the lowest task that is wholly in view.
        const ui::kit::WidgetEntry* bin = nullptr;
        // Keeps the lowest Delete button that ends above 770, ten short of the window's bottom
        // edge.
        for (const auto& e : d.log)
            if (e.label == "Delete" && e.role == Role::Button && e.rect.Max.y < 770 && (!bin || e.rect.Min.y > bin->rect.Min.y))
                bin = &e;
        ASSERT_TRUE(bin) << width;
        // A bin higher up would leave room for the confirmation below it, and the case meant here
        // would not be tested.
        EXPECT_GT(bin->rect.Min.y, 600) << width << ": the pane shows too little";
        ASSERT_TRUE(win.click(s, *bin));
        // This replaces the log that bin points into, so bin must not be used from here on.
        d = win.hold(s, 1.0, "task-confirm-" + std::to_string(width));
        const auto* question = d.find("Delete this task?", Role::Label);
        ASSERT_TRUE(question) << width;
        const auto* yes = d.find("Delete", Role::Button);
        ASSERT_TRUE(yes);
        // The rows' bins are labelled "Delete" as well, so the first one found may be the wrong
        // one. This picks the last logged whose centre is no more than 40 above the question's
        // top.
        for (const auto& e : d.log)
            if (e.label == "Delete" && e.rect.GetCenter().y > question->rect.Min.y - 40) yes = &e;
        EXPECT_LE(question->rect.Max.y, 780 - 14) << width << ": the question is out of view";
        EXPECT_LE(yes->rect.Max.y, 780 - 14) << width << ": its Delete button is out of view";
        // The strip spans the task's row; its text starts 10 in, and so does its ink.
        const ui::kit::WidgetEntry* check = nullptr;
        for (const auto& e : d.log)
            if (e.role == Role::Checkbox && e.rect.Max.y <= question->rect.Min.y) check = &e;
        ASSERT_TRUE(check);
        EXPECT_NEAR(question->rect.Min.x - check->rect.Min.x, 10, 1) << width;
        // Four pixels in lies within the ten-pixel margin, so this reads the strip's fill and not
        // a letter.
        const auto ground = d.pixel(check->rect.Min.x + 4, question->rect.GetCenter().y);
        const auto ink = d.ink_span(question->rect.Min.y, question->rect.Max.y, check->rect.Min.x + 2,
                                    question->rect.Min.x + 40, ground, 90);
        ASSERT_TRUE(ink) << width;
        // The scan begins at 2, inside the margin, so text pushed to the left is caught. The limit
        // of 9 leaves one pixel of slack on the margin of 10.
        EXPECT_GE(ink->first, check->rect.Min.x + 9) << width << ": the text starts at the strip's edge";
    }
}

TEST_F(DetailsPolish, TwoOpenTasksNextToEachOtherStayTwoBlocks) {
    for (const char* palette : test::k_four_palettes) {
        app::App s;
        test::in_general(s);
        with_lists(s);
        // One list is left, so each title occurs once and the lookups below cannot land in another
        // list.
        s.tasks.lists.resize(1);
        // Ids 11 and 12 are the second and third items of list 1, "Tag the build" and "Update the
        // download page", which are neighbours.
        s.tasks.expanded = {11, 12};
        s.tasks.comments[11] = {};
        s.tasks.comments[12] = {};
        const test::Drawn d = win.draw(s, {1180, 780, palette, 8, std::string("task-open-two-") + palette});
        const auto* first = d.find("Tag the build", Role::Label);
        const auto* second = d.find("Update the download page", Role::Label);
        ASSERT_TRUE(first && second) << palette;
        // Between the two, somewhere a row shows the pane's own ground (as
        // left of the frames) rather than the open tasks' fill.
        const float x = first->rect.Min.x + 40, outside = first->rect.Min.x - 48;
        bool gap = false;
        // Walks down from the first title to the second, one row at a time, and stops at the first
        // gap. A row counts when it matches the ground outside and also differs from the fill just
        // under the first title. Without the second condition, a fill that cannot be told from the
        // ground would pass.
        for (float y = first->rect.Max.y; y < second->rect.Min.y && !gap; y += 1)
            gap = distance(d.pixel(x, y), d.pixel(outside, y)) <= 4 &&
                  distance(d.pixel(x, y), d.pixel(x, first->rect.Max.y + 2)) > 4;
        EXPECT_TRUE(gap) << palette << ": the two open tasks run together";
    }
}

TEST_F(DetailsPolish, ATaskCardIsWideEnoughForATaskAndItsAssigneeOnOneLine) {
    app::App s;
    test::in_general(s);
    protocol::TaskList list;
    list.id = 7;
    list.room_id = 1;
    list.title = "Launch";
    list.items = {test::task_item(71, 7, "Write the release notes"), test::task_item(72, 7, "Tag it")};
    // Only the first task has an assignee, so "@Brook Mendel" has to share a line with the longer
    // title.
    list.items[0].assignee_id = "db-2";
    list.items[0].assignee_name = "Brook Mendel";
    s.tasks.lists = {list};
    app::Msg post;
    post.id = "t";
    post.sender_id = "db-2";
    post.sender_name = "Brook Mendel";
    post.text = "Launch";
    // Matches list.id above, which ties the message to the list its card shows.
    post.task_list = 7;
    post.day = "2024-03-05";
    post.time = "09:00";
    s.room_msgs = {post};
    s.jump_bottom = true;
    for (const char* palette : test::k_four_palettes) {
        const test::Drawn d = win.draw(s, {1180, 780, palette, 8, std::string("task-card-assignee-") + palette});
        const auto* text = d.find("Write the release notes", Role::Label);
        const auto* who = d.find("@Brook Mendel", Role::Label);
        ASSERT_TRUE(text && who) << palette;
        // A height under 24 is taken as one line of text. The assignee's top within 3 of the
        // title's then shows that both stand on that line.
        EXPECT_LT(text->rect.GetHeight(), 24) << palette << ": the task wraps with room to spare";
        EXPECT_NEAR(who->rect.Min.y, text->rect.Min.y, 3) << palette;
    }
}

}  // namespace
}  // namespace tarnwick
