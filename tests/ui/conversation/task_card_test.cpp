// The frame of a task-list post in a room: its width follows the title and
// the first five items within 200 and 380 points (and the column), a list
// the loaded room no longer has says so, and the card stands where the
// bubble would, flush right for an own post.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "theme/fonts.hpp"
#include "theme/text.hpp"
#include "ui/conversation/task_card.hpp"
#include "ui/draw.hpp"
#include "kit/id.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;

// Item ids and states are left at their defaults; tests that count or tick tasks set them
// afterwards.
protocol::TaskList list_of(std::int32_t id, std::string title, std::vector<std::string> items) {
    protocol::TaskList l;
    l.id = id;
    l.room_id = 1;
    l.title = std::move(title);
    for (auto& t : items) {
        protocol::TaskItem i;
        i.text = std::move(t);
        l.items.push_back(std::move(i));
    }
    return l;
}

// Measures with the theme's own layout, so the expected widths follow the fonts and need no fixed
// numbers for text.
float width_of(std::string_view text, float size, int weight) {
    return theme::layout_cached(theme::job(std::string(text), theme::WHITE, size, weight))->width;
}

class TaskCard : public ::testing::Test {
protected:
    void SetUp() override {
        test::open_general(h);
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        // The width tests call task_card_width directly, so a frame is drawn here before they
        // measure any text.
        d.frames(1);
    }
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST_F(TaskCard, TheWidthFollowsTitleAndFirstFiveItemsWithinItsBounds) {
    const std::string longest(70, 'w');
    // Lists 2 and 4 hold the same long text, in sixth and in first place. If the sixth item
    // counted, list 2 would be as wide as list 4.
    h.app.tasks.lists = {list_of(1, "Trip", {"a", "b"}),
                         list_of(2, "Trip", {"a", "b", "c", "d", "e", longest}),  // the sixth is not measured
                         list_of(3, "Trip", {"a", "w w w w w w w w w w w"}), list_of(4, "Trip", {longest})};
    EXPECT_FLOAT_EQ(ui::chat::task_card_width(h.app, 1, "", 1000), 228) << "a short list is 200 + 28";
    EXPECT_FLOAT_EQ(ui::chat::task_card_width(h.app, 2, "", 1000), 228);
    // An item needs 27 points beside its text. The content is at least 200 wide, and 28 is added
    // around it.
    EXPECT_FLOAT_EQ(ui::chat::task_card_width(h.app, 3, "", 1000),
                    std::max(200.f, width_of("w w w w w w w w w w w", 14, 400) + 27) + 28);
    // The bound of 380 applies to the finished width, with the 28 included; the column's width is
    // applied in the same way.
    EXPECT_FLOAT_EQ(ui::chat::task_card_width(h.app, 4, "", 1000), 380) << "never wider than 380";
    EXPECT_FLOAT_EQ(ui::chat::task_card_width(h.app, 4, "", 250), 250) << "nor than the column";
}

TEST_F(TaskCard, AListNotHeldMeasuresThePostsTextAndTheDeletedLine) {
    const float gone = width_of("This task list was deleted.", 13, 400);
    // With no list to measure, the post's text takes the place of the title, with 65 beside it,
    // and the card is made wide enough for the deleted line as well. The wider of the two counts.
    EXPECT_FLOAT_EQ(ui::chat::task_card_width(h.app, 9, "Hi", 1000), std::max(width_of("Hi", 14.5f, 700) + 65, gone) + 28);
    const std::string title = "A long title for the week's groceries";
    EXPECT_FLOAT_EQ(ui::chat::task_card_width(h.app, 9, title, 1000),
                    std::max(width_of(title, 14.5f, 700) + 65, gone) + 28);
}

TEST_F(TaskCard, StandsInPlaceOfTheBubbleAndSaysWhenTheListIsGone) {
    app::Msg post = test::room_line("m-1", "Groceries", "db-2");
    post.task_list = 7;
    app::Msg own = test::room_line("m-2", "Chores", "db-1");
    own.task_list = 8;
    h.app.room_msgs = {post, own};
    // List 8 is left out on purpose. As long as the lists are not marked as loaded for this room,
    // its absence does not mean it was deleted.
    h.app.tasks.lists = {list_of(7, "Groceries", {"milk"})};
    d.frames(4);
    // The card's id is built from the message list's id and the task list's id, which finds each
    // card whatever its text.
    const auto* theirs = d.find(id_of(id_of("messages"), "task-card", 7));
    const auto* mine = d.find(id_of(id_of("messages"), "task-card", 8));
    ASSERT_TRUE(theirs && mine);
    EXPECT_FALSE(d.find("This task list was deleted.")) << "the room's lists have not arrived";
    // 590 is the middle of the 1180 wide window.
    EXPECT_LT(theirs->rect.Min.x, 590) << "another member's post stands on the left";
    EXPECT_GT(mine->rect.Max.x, 900) << "an own post stands on the right";

    // From here on the lists held count as complete for room 1, so a post whose list is absent
    // shows the deleted line.
    h.app.tasks.loaded_for = 1;
    d.frames(2);
    EXPECT_TRUE(d.find("This task list was deleted."));
}

// With no bubble the toolbar stands beside the post's column, as it would
// beside a bubble, not at the far edge of the list.
TEST_F(TaskCard, AnOwnPostsToolbarStandsLeftOfItsColumn) {
    app::Msg own = test::room_line("m-2", "Chores", "db-1");
    own.task_list = 8;
    h.app.room_msgs = {own};
    h.app.tasks.lists = {list_of(8, "Chores", {"dishes"})};
    d.frames(4);
    const auto* card = d.find(id_of(id_of("messages"), "task-card", 8));
    ASSERT_TRUE(card);
    // The toolbar appears on hovering, and a few frames are drawn before it is looked for.
    d.move_to(card->rect.GetCenter());
    d.frames(3);
    const auto* react = d.find("React");
    ASSERT_TRUE(react) << "no toolbar over the post";
    const float list_left = 260, list_right = 1180;
    // The list is 920 wide; 0.76 of that is 699.2, so the limit of 600 applies and the column
    // starts at 580. The button must therefore lie between 360 and 580.
    const float column_left = list_right - std::min((list_right - list_left) * 0.76f, 600.f);
    EXPECT_GT(react->rect.Min.x, list_left + 100) << "not pushed to the list's edge";
    EXPECT_LT(react->rect.Max.x, column_left) << "left of the post's column";
}

// What the card holds: counts, the first five tasks as check boxes, how
// many more there are, and "Open"; a tick asks the service, "Open" shows
// the list in the task pane.
TEST_F(TaskCard, ShowsCountsTheFirstFiveTasksAndHowManyMore) {
    struct Case {
        std::size_t tasks;
        const char* counts;
        std::size_t rows;
        const char* more;  // empty: none
    };
    // Seven tasks leave two beyond the five rows, five fill the rows exactly and need no "more"
    // line, and an empty list still shows its counts and "Open".
    const Case cases[] = {{7, "2/7", 5, "+2 more"}, {5, "2/5", 5, ""}, {0, "0/0", 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tasks);
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < c.tasks; ++i) texts.push_back("task " + std::to_string(i));
        auto l = list_of(7, "Groceries", texts);
        // The first two tasks are done, which gives the 2 in the counts; with no tasks the loop
        // does nothing and the counts read "0/0".
        for (std::size_t i = 0; i < l.items.size(); ++i) {
            l.items[i].id = static_cast<std::int32_t>(70 + i);
            l.items[i].status = i < 2 ? "done" : "open";
        }
        app::Msg post = test::room_line("m-1", "Groceries", "db-2");
        post.task_list = 7;
        h.app.room_msgs = {post};
        h.app.tasks.lists = {l};
        d.frames(4);
        std::size_t rows = 0;
        // Counts the check boxes of the whole screen, so it holds as long as nothing else, such as
        // the task pane, draws any.
        for (const auto& e : ui::kit::widget_log()) rows += e.role == ui::kit::Role::Checkbox;
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(d.find(c.counts));
        EXPECT_TRUE(d.find("Open"));
        // An empty string in the case means the line must be absent, so presence is compared with
        // whether the text is empty.
        EXPECT_EQ(d.find("+2 more") != nullptr, *c.more != 0);
    }
}

TEST_F(TaskCard, ATickAsksTheServiceAndOpenShowsTheListInThePane) {
    auto l = list_of(7, "Groceries", {"milk", "eggs"});
    l.items[0].id = 70;
    l.items[0].status = "done";
    l.items[1].id = 71;
    l.items[1].assignee_id = "db-2";
    l.items[1].assignee_name = "Brook Mendel";
    app::Msg post = test::room_line("m-1", "Groceries", "db-2");
    post.task_list = 7;
    h.app.room_msgs = {post};
    // The app gets a copy. l keeps the state from before the tick and is compared with the app's
    // list further down.
    h.app.tasks.lists = {l};
    d.frames(4);
    EXPECT_TRUE(d.find("@Brook Mendel"));
    const auto* milk = d.find("milk");
    ASSERT_TRUE(milk);
    EXPECT_EQ(milk->role, ui::kit::Role::Checkbox) << "the check box comes first under the task's text";
    EXPECT_EQ(milk->value, "done");
    ASSERT_TRUE(d.click("milk"));
    d.frames(1);
    auto sent = h.rest_ops<net::Rest::UpdateTask>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].item_id, 70);
    // The task was done, so the tick asks for "open", and the request carries the status and no
    // other field.
    EXPECT_EQ(sent[0].changes.dump(), R"({"status":"open"})");
    // l still says "done", so equality means the app has not altered its own list: the tick sends
    // a request and the card keeps showing the old state meanwhile.
    EXPECT_EQ(l.items[0].status, h.app.tasks.lists[0].items[0].status) << "changed ahead of the service";

    ASSERT_TRUE(d.click("Open"));
    d.frames(1);
    EXPECT_TRUE(h.app.tasks_open);
    // "Open" leaves the list's id here for the pane, which clears it when drawn; that it is empty
    // after one frame shows the pane has picked it up.
    EXPECT_FALSE(h.app.tasks.focus_list) << "the pane did not take the list to bring into view";
    EXPECT_TRUE(d.find("Delete list")) << "the pane does not show the list";
}

TEST_F(TaskCard, WhileTheListsLoadTheCardShowsThePostsTextAlone) {
    app::Msg post = test::room_line("m-1", "Groceries", "db-2");
    post.task_list = 7;
    h.app.room_msgs = {post};
    // Neither the lists nor the room they are loaded for have been set, so the card can tell
    // nothing about list 7 and falls back to the post's text.
    d.frames(4);
    EXPECT_TRUE(d.find("Groceries"));
    EXPECT_FALSE(d.find("Open"));
    // No counts: the header's members count reads "0/0" too, so by the card's id.
    EXPECT_FALSE(d.find(tasks::pair_id("card-counts", 7)));
}

}  // namespace
}  // namespace tarnwick
