// One task's row: what it shows for each status, assignee and comment
// count; opening and closing with the comments asked for once; the bin and
// its confirmation; the text editor. Headless.
#include "ui/tasks/item_view.hpp"

#include <gtest/gtest.h>

#include "task_views_fixture.hpp"

namespace tarnwick::tasks {
namespace {

namespace kit = ui::kit;
using testing::kinds;

// Draws a single task row headless from the fixture's members, which the screen callback reads
// afresh in each frame. A test changes the item or the task state, or clicks something, and must
// then run frames before it looks for labels, because the widgets found are those of a drawn
// frame. Whether the row is open comes from tasks.expanded at each draw. Requests gather in acts,
// which the fixture does not empty, so kinds(acts) lists what the whole test has asked for, in
// order.
struct ItemView : ::testing::Test {
    test::Driver d{{420, 500}};
    protocol::TaskList list = testing::release_list();
    protocol::TaskItem item = testing::task(11, "Write notes");
    Tasks tasks;
    Ctx ctx;
    Acts acts;
    void SetUp() override {
        ctx.me = "db-1";
        ctx.people = {{"db-3", "Cyrus Vance"}};
        d.set_screen([this] {
            kit::begin_screen(kit::id_of("screen"));
            item_view(item, acts, tasks, ctx, tasks.expanded.contains(item.id), list);
            kit::end_screen();
        });
        d.frames(2);
    }
    // Rebuilds the id of the row's click area by hand, with the row's own id as its parent, so it
    // has to change together with the ids item_view gives out.
    kit::Id body() const { return kit::id_of(pair_id("task-row", item.id), "task-body", item.id); }
};

TEST_F(ItemView, ShowsTheAssigneeTheCommentCountAndTheNoteOfAStuckTaskOnly) {
    struct Case {
        const char* what;
        std::string status;
        std::optional<std::string> note, assignee, assignee_name;
        std::int32_t comments;
        std::vector<std::string> shown, hidden;
    };
    // The name in ctx.people wins over the one sent with the task: db-3 shows as "@Cyrus Vance"
    // although "Cy" was sent. db-9 is not in people, so the sent "Zoe" is used, and "@someone"
    // when no name came either. The note depends on the status, so the same "Waiting on QA" is
    // shown for "blocked" and hidden for "open".
    const Case cases[] = {
        {"plain", "open", std::nullopt, std::nullopt, std::nullopt, 0, {"Write notes"}, {"1 comment", "Waiting on QA"}},
        {"stuck with a note", "blocked", "Waiting on QA", std::nullopt, std::nullopt, 1, {"Waiting on QA", "1 comment"}, {}},
        {"stuck, empty note", "blocked", "", std::nullopt, std::nullopt, 3, {"3 comments"}, {"1 comment"}},
        {"open with a note", "open", "Waiting on QA", "db-3", "Cy", 0, {"@Cyrus Vance"}, {"Waiting on QA", "@Cy"}},
        {"unknown assignee, name sent", "done", std::nullopt, "db-9", "Zoe", 0, {"@Zoe"}, {}},
        {"unknown assignee, no name", "open", std::nullopt, "db-9", std::nullopt, 0, {"@someone"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One item serves all the cases, so every field is assigned each time, the empty ones too;
        // otherwise the note of an earlier case would leak into the next.
        item.status = c.status;
        item.note = c.note;
        item.assignee_id = c.assignee;
        item.assignee_name = c.assignee_name;
        item.comment_count = c.comments;
        d.frames(2);
        for (const auto& s : c.shown) EXPECT_TRUE(d.find(s)) << s;
        for (const auto& s : c.hidden) EXPECT_FALSE(d.find(s)) << s;
    }
}

TEST_F(ItemView, TheCheckBoxTogglesAndTheTextOpensAndClosesAskingForCommentsOnce) {
    ASSERT_TRUE(d.click(pair_id("task-check", item.id)));
    d.frames(1);
    ASSERT_TRUE(d.click(body()));
    d.frames(1);
    EXPECT_TRUE(tasks.expanded.contains(item.id));
    ASSERT_TRUE(d.click(body()));
    d.frames(1);
    EXPECT_FALSE(tasks.expanded.contains(item.id));
    // An entry for the task, even one without comments, counts as already loaded. The first
    // opening found no entry and asked; this one finds it and stays silent, which leaves a single
    // "load 11" after two openings.
    tasks.comments[item.id] = {};
    ASSERT_TRUE(d.click(body()));
    d.frames(1);
    EXPECT_TRUE(tasks.expanded.contains(item.id));
    EXPECT_EQ(kinds(acts), (std::vector<std::string>{"toggle 11", "load 11"}));
}

TEST_F(ItemView, TheBinAsksFirstAndDeletingClosesTheTaskAtOnce) {
    // Opened through the state rather than by a click, so that no comment request lands in acts
    // and the check after Cancel can expect it empty.
    tasks.expanded.insert(item.id);
    ASSERT_TRUE(d.click(pair_id("task-bin", item.id)));
    d.frames(1);
    ASSERT_TRUE(d.find("Delete this task?"));
    ASSERT_TRUE(d.click("Cancel"));
    d.frames(1);
    EXPECT_FALSE(d.find("Delete this task?"));
    EXPECT_TRUE(acts.empty());
    ASSERT_TRUE(d.click(pair_id("task-bin", item.id)));
    d.frames(1);
    // The pointer still rests near the bin, whose hover text carries the same label, so the last
    // match is taken to reach the confirmation's button.
    ASSERT_TRUE(testing::click_last(d, "Delete"));
    d.frames(1);
    EXPECT_EQ(kinds(acts), (std::vector<std::string>{"delete 11"}));
    EXPECT_FALSE(tasks.expanded.contains(item.id));
    EXPECT_FALSE(tasks.confirm_task);
}

TEST_F(ItemView, TheEditorTakesTheFocusRefusesABlankTextAndSavesWithEnter) {
    tasks.editing = {{item.id, "   "}};
    // The editor is opened by setting the state directly, so the request for the focus has to be
    // made by hand as well.
    tasks.pending_focus = pair_id("edit-task", item.id);
    d.frames(2);
    const auto* field = d.find(pair_id("edit-task", item.id));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->focused) << "the editor's field did not take the focus";
    EXPECT_FALSE(d.find(pair_id("task-bin", item.id))) << "a bin while editing";
    EXPECT_FALSE(d.find(body())) << "a click area while editing";
    ASSERT_TRUE(d.click("Save"));
    d.frames(1);
    EXPECT_TRUE(tasks.editing) << "a blank text closed the editor";
    EXPECT_TRUE(acts.empty());
    // Clicking Save moved the pointer's work away from the field, so it is clicked again before
    // typing.
    ASSERT_TRUE(d.click(pair_id("edit-task", item.id)));
    d.type_text("Write release notes");
    d.frames(1);
    d.press(ImGuiKey_Enter);
    d.frames(1);
    // The typed text lands behind the three blanks already there and is sent untrimmed: one space
    // from kinds plus those three make the four after 11.
    EXPECT_EQ(kinds(acts), (std::vector<std::string>{"edit 11    Write release notes"}));
    EXPECT_FALSE(tasks.editing);
}

TEST_F(ItemView, AVeryNarrowRowKeepsSixtyPointsForTheText) {
    test::Driver narrow{{90, 300}};
    narrow.set_screen([this] {
        kit::begin_screen(kit::id_of("screen"));
        item_view(item, acts, tasks, ctx, false, list);
        kit::end_screen();
    });
    narrow.frames(2);
    const auto* text = narrow.find(kit::id_of(pair_id("task-row", item.id), "task-body", item.id));
    ASSERT_TRUE(text);
    // The click area stands for the text's width here, which must stay at 60 points or more in a
    // window only 90 wide.
    EXPECT_GE(text->rect.GetWidth(), 60.f);
}

}  // namespace
}  // namespace tarnwick::tasks
