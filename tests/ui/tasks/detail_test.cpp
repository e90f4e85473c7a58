// An open task's detail: the status chips per status, the stuck-note form,
// the editor's opener, the comment thread (loading, empty, failed, the
// recorded changes, authors and times, who may delete) with its
// confirmation, and the comment box. Headless.
#include "ui/tasks/detail.hpp"

#include <gtest/gtest.h>

#include <fmt/chrono.h>

#include <chrono>

#include "task_views_fixture.hpp"
#include "kit/focus.hpp"

namespace tarnwick::tasks {
namespace {

namespace kit = ui::kit;
using testing::kinds;

// Defaults to a written comment without a time. Other kinds, such as \"done\", are recorded
// changes of status. The item is fixed at 11, the task of the fixture below.
protocol::TaskComment comment(std::int32_t id, std::optional<std::string> user, std::optional<std::string> name,
                              std::string body, std::string kind = "comment", std::string at = "") {
    protocol::TaskComment c;
    c.id = id;
    c.item_id = 11;
    c.user_id = std::move(user);
    c.user_name = std::move(name);
    c.body = std::move(body);
    c.kind = std::move(kind);
    c.created_at = std::move(at);
    return c;
}

// An RFC 3339 time some hours before now (0: now), in UTC.
std::string hours_ago(int hours) {
    // Cut to whole seconds because %T would otherwise print the clock's fractions as well. The
    // system clock counts in UTC, so the Z in the format holds.
    const auto t = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now() - std::chrono::hours(hours));
    return fmt::format("{:%FT%TZ}", t);
}

// There is no app behind this detail: the tests fill tasks and ctx by hand, as the service's
// answers would, and read the acts that clicks leave behind.
struct TaskDetail : ::testing::Test {
    test::Driver d{{460, 700}};
    protocol::TaskList list = testing::release_list();
    protocol::TaskItem item = testing::task(11, "Write notes");
    Tasks tasks;
    Ctx ctx;
    Acts acts;
    void SetUp() override {
        ctx.me = "db-1";
        ctx.people = {{"db-1", "Ada Lovelace"}, {"db-3", "Cyrus Vance"}};
        // Draws from the fixture's members in each frame, so a changed item or comment list shows
        // after the next frames.
        d.set_screen([this] {
            kit::begin_screen(kit::id_of("screen"));
            detail(tasks, ctx, list, item, acts);
            kit::end_screen();
        });
        d.frames(2);
    }
    // Null when the comment's head line was not drawn.
    const kit::WidgetEntry* head(std::int32_t id) const { return d.find(pair_id("comment-head", id)); }
};

TEST_F(TaskDetail, TheStatusChipsFollowTheStatus) {
    struct Case {
        std::string status;
        std::vector<std::string> shown, hidden;
        kit::Id first;  // the chip that changes the status
        std::string sent;
    };
    // A blocked task offers \"Done\" but neither \"Reopen\" nor a second \"Stuck\". The status
    // \"waiting\" gets the same chips as \"open\", so only \"done\" and \"blocked\" are special.
    const Case cases[] = {
        {"done", {"Reopen", "Stuck"}, {"Done"}, pair_id("task-reopen", 11), "status 11 open"},
        {"blocked", {"Done"}, {"Reopen", "Stuck"}, pair_id("task-done", 11), "status 11 done"},
        {"open", {"Done", "Stuck"}, {"Reopen"}, pair_id("task-done", 11), "status 11 done"},
        {"waiting", {"Done", "Stuck"}, {"Reopen"}, pair_id("task-done", 11), "status 11 done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        item.status = c.status;
        // Emptied for each case, so the comparison below sees only the act of this click.
        acts.clear();
        d.frames(2);
        for (const auto& s : c.shown) EXPECT_TRUE(d.find(s)) << s;
        for (const auto& s : c.hidden) EXPECT_FALSE(d.find(s)) << s;
        EXPECT_TRUE(d.find("Assign"));
        EXPECT_TRUE(d.find("Edit"));
        ASSERT_TRUE(d.click(c.first));
        d.frames(1);
        EXPECT_EQ(kinds(acts), std::vector<std::string>{c.sent});
        // The next case's chip stands where this one was: a press there
        // sooner would be the second half of a double-click.
        d.advance(1.0);
    }
}

TEST_F(TaskDetail, StuckOpensAFocusedNoteFormThatSendsTheNoteAndCloses) {
    // A note left over from task 12. Opening the form on 11 must start an empty note, or the text
    // would be sent for the wrong task.
    tasks.stuck_note = {{12, "half a note for another task"}};
    ASSERT_TRUE(d.click("Stuck"));
    d.frames(2);
    ASSERT_TRUE(tasks.stuck_note);
    EXPECT_EQ(*tasks.stuck_note, (std::pair<std::int32_t, std::string>{11, ""}));
    const auto* field = d.find(pair_id("stuck-note", 11));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->focused) << "the note field did not take the focus";
    EXPECT_TRUE(d.find("What\xE2\x80\x99s the problem? (optional)"));
    // Typed without a click, relying on the focus checked above.
    d.type_text("Waiting on QA");
    d.frames(1);
    ASSERT_TRUE(d.click("Mark as stuck"));
    d.frames(1);
    EXPECT_EQ(kinds(acts), std::vector<std::string>{"stuck 11 Waiting on QA"});
    // The form is drawn while stuck_note holds a value, so clearing it is what closes the form.
    EXPECT_FALSE(tasks.stuck_note);
    EXPECT_FALSE(d.find("Mark as stuck"));

    // Without a note, and Cancel sends nothing.
    acts.clear();
    ASSERT_TRUE(d.click("Stuck"));
    d.frames(1);
    ASSERT_TRUE(d.click("Mark as stuck"));
    d.frames(1);
    // The note is optional: the act goes out with an empty text, hence nothing after the last
    // space.
    EXPECT_EQ(kinds(acts), std::vector<std::string>{"stuck 11 "});
    acts.clear();
    ASSERT_TRUE(d.click("Stuck"));
    d.frames(1);
    ASSERT_TRUE(d.click("Cancel"));
    d.frames(1);
    EXPECT_TRUE(acts.empty());
    EXPECT_FALSE(tasks.stuck_note);
}

TEST_F(TaskDetail, EditOpensTheEditorWithTheTextAndAsksForItsFocus) {
    ASSERT_TRUE(d.click("Edit"));
    d.frames(1);
    ASSERT_TRUE(tasks.editing);
    EXPECT_EQ(*tasks.editing, (std::pair<std::int32_t, std::string>{11, "Write notes"}));
    // The focus is asked for by id and the request is still waiting here; the detail itself does
    // not take it.
    EXPECT_EQ(tasks.pending_focus, pair_id("edit-task", 11));
    EXPECT_TRUE(acts.empty());
}

TEST_F(TaskDetail, TheThreadSaysWhetherItIsLoadingEmptyOrUnavailable) {
    // No entry for task 11 means its comments have not arrived. An entry with an empty list, set
    // further down, means they arrived and there are none.
    EXPECT_TRUE(d.find("Loading\xE2\x80\xA6"));
    // A failure takes the place of the loading line, although there is still no entry for the
    // task.
    tasks.comments_failed.insert(11);
    d.frames(1);
    EXPECT_TRUE(d.find("Couldn\xE2\x80\x99t load the comments."));
    EXPECT_FALSE(d.find("Loading\xE2\x80\xA6"));
    tasks.comments_failed.clear();
    tasks.comments[11] = {};
    d.frames(1);
    EXPECT_TRUE(d.find("No comments yet."));
}

TEST_F(TaskDetail, EntriesShowTheirAuthorActionAndTime) {
    const std::string today = hours_ago(0);
    // The five entries vary who is known and what is recorded: a listed person, one with only a
    // recorded name, one with only an id, and one with neither. \"not a time\" checks that an
    // unreadable time leaves its place empty.
    tasks.comments[11] = {
        comment(1, "db-3", "Cy", "Looks good", "comment", "2020-03-05T10:00:00Z"),
        comment(2, "db-3", std::nullopt, "", "done", today),
        comment(3, "db-9", std::nullopt, "", "blocked", "not a time"),
        comment(4, std::nullopt, std::nullopt, "Who wrote this?", "comment", "not a time"),
        comment(5, "db-9", "Zoe", "", "open", "not a time"),
    };
    d.frames(2);
    ASSERT_TRUE(head(1) && head(2) && head(3) && head(4) && head(5));
    // The name comes from ctx.people, not from the \"Cy\" stored with the comment. An old entry
    // shows day and month instead of the hour.
    EXPECT_EQ(head(1)->label, "Cyrus Vance \xC2\xB7 5 Mar");
    EXPECT_TRUE(d.find("Looks good"));
    // Made a moment ago: the minute may have turned meanwhile.
    EXPECT_TRUE(head(2)->label.starts_with("Cyrus Vance marked it done \xC2\xB7 ")) << head(2)->label;
    // Only the length of the time is checked, five characters as in 09:41, since its value depends
    // on when the test runs.
    EXPECT_EQ(head(2)->label.size(), std::string("Cyrus Vance marked it done \xC2\xB7 ").size() + 5) << head(2)->label;
    // db-9 is not among the people and no name was recorded. The word is small before an action
    // but has a capital in the next entry, where it stands alone.
    EXPECT_EQ(head(3)->label, "someone marked it stuck \xC2\xB7 ");
    EXPECT_EQ(head(4)->label, "Someone \xC2\xB7 ");
    EXPECT_EQ(head(5)->label, "Zoe reopened it \xC2\xB7 ");
}

TEST_F(TaskDetail, OnlyWrittenCommentsHaveABinAndTheBinAsksFirst) {
    // One comment of one's own, one of another's and one recorded change of one's own, so both the
    // author and the kind decide about the bin.
    tasks.comments[11] = {comment(1, "db-1", "Ada", "Mine"), comment(2, "db-3", "Cy", "Theirs"),
                          comment(3, "db-1", "Ada", "", "done")};
    d.frames(2);
    EXPECT_TRUE(d.find(pair_id("comment-bin", 1))) << "no bin on my own comment";
    EXPECT_FALSE(d.find(pair_id("comment-bin", 2))) << "a bin on another's comment";
    EXPECT_FALSE(d.find(pair_id("comment-bin", 3))) << "a bin on a recorded change";
    ASSERT_TRUE(d.click(pair_id("comment-bin", 1)));
    d.frames(1);
    ASSERT_TRUE(d.find("Delete this comment?"));
    ASSERT_TRUE(d.click("Cancel"));
    d.frames(1);
    EXPECT_FALSE(d.find("Delete this comment?"));
    // Neither opening the question nor cancelling it may send anything; only \"Delete\" does.
    EXPECT_TRUE(acts.empty());
    ASSERT_TRUE(d.click(pair_id("comment-bin", 1)));
    d.frames(1);
    ASSERT_TRUE(testing::click_last(d, "Delete"));
    d.frames(1);
    // The act names the task first and then the comment.
    EXPECT_EQ(kinds(acts), std::vector<std::string>{"delete comment 11 1"});
    EXPECT_FALSE(tasks.confirm_comment);
}

TEST_F(TaskDetail, TheCommentBoxSendsWithEnterOrTheButtonButNeverABlankText) {
    tasks.comments[11] = {};
    const kit::Id field = pair_id("task-comment", 11);
    ASSERT_TRUE(d.click(field));
    // Three blanks are typed and stay in the box after the refused Enter, which matters for the
    // text expected below.
    d.type_text("   ");
    d.frames(1);
    d.press(ImGuiKey_Enter);
    d.frames(1);
    EXPECT_TRUE(acts.empty()) << "a blank comment was sent";
    d.type_text("Shipped");
    d.frames(1);
    d.press(ImGuiKey_Enter);
    d.frames(1);
    // The text is sent as typed: one space from the act's wording and then the three blanks from
    // before. Blanks are only ignored when deciding whether there is anything to send.
    EXPECT_EQ(kinds(acts), std::vector<std::string>{"comment 11    Shipped"});
    EXPECT_TRUE(d.find(field)->focused) << "Enter took the focus from the comment box";
    // The service took it: the box is empty; the button sends the next one.
    tasks.comment_drafts[11] = "Second";
    acts.clear();
    ASSERT_TRUE(d.click("Send"));
    // The click on the button takes the focus away from the field, so there must be time for it to
    // be given back.
    d.frames(2);
    EXPECT_EQ(kinds(acts), std::vector<std::string>{"comment 11 Second"});
    EXPECT_TRUE(d.find(field)->focused) << "the field did not take the focus back after the button";
}

TEST_F(TaskDetail, ANarrowDetailWrapsItsChipsKeepsEditAtTheRightAndSixtyPointsForAComment) {
    // A second driver, 200 wide instead of 460, draws the same fixture state. The wide one is not
    // used again in this test.
    test::Driver narrow{{200, 700}};
    tasks.comments[11] = {comment(1, "db-1", "Ada", "Mine, and long enough to wrap a few times")};
    narrow.set_screen([this] {
        kit::begin_screen(kit::id_of("screen"));
        detail(tasks, ctx, list, item, acts);
        kit::end_screen();
    });
    narrow.frames(2);
    const auto* done = narrow.find("Done");
    const auto* assign = narrow.find("Assign");
    const auto* edit = narrow.find("Edit");
    ASSERT_TRUE(done && assign && edit);
    // \"Assign\" has to start below the lower edge of \"Done\", that is on a later line and not
    // beside it.
    EXPECT_GT(assign->rect.Min.y, done->rect.Max.y) << "the chips did not wrap";
    EXPECT_GE(assign->rect.Min.y - done->rect.Max.y, 6.f) << "the wrapped chips touch";
    EXPECT_NEAR(edit->rect.Min.y, done->rect.Min.y, 0.5f) << "Edit left the first line";
    EXPECT_GT(edit->rect.Min.x, done->rect.Max.x);
    // This local name hides the fixture's head(), which looks in the wide driver.
    const auto* head = narrow.find(pair_id("comment-head", 1));
    ASSERT_TRUE(head);
    // The text keeps at least 60 even though the bin, checked next, has to fit into the same
    // narrow width.
    EXPECT_GE(head->rect.GetWidth(), 60.f);
    EXPECT_TRUE(narrow.find(pair_id("comment-bin", 1)));
}

// Who may delete a written comment: its author, an administrator, the
// room's owner and the list's creator.
TEST(TaskCommentRights, AuthorsAdministratorsOwnersAndListCreatorsMayDelete) {
    struct Case {
        const char* what;
        std::string me;
        bool admin, owner;
        std::optional<std::string> author;
        std::string kind;
        bool may;
    };
    // The list was made by db-2.
    const Case cases[] = {
        {"author", "db-5", false, false, "db-5", "comment", true},
        {"another member", "db-5", false, false, "db-6", "comment", false},
        {"administrator", "db-5", true, false, "db-6", "comment", true},
        {"room owner", "db-5", false, true, "db-6", "comment", true},
        {"list creator", "db-2", false, false, "db-6", "comment", true},
        {"no author recorded", "db-5", false, false, std::nullopt, "comment", false},
        {"a recorded change, even one's own", "db-5", true, true, "db-5", "done", false},
        {"before the live connection said who I am", "", false, false, std::nullopt, "comment", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context for each row, so no flag carries over. Its people stay empty, because the
        // right rests on ids and flags, not on names.
        Ctx ctx;
        ctx.me = c.me;
        ctx.admin = c.admin;
        ctx.room_owner = c.owner;
        EXPECT_EQ(may_delete_comment(comment(1, c.author, std::nullopt, "x", c.kind), testing::release_list(), ctx),
                  c.may);
    }
}

}  // namespace
}  // namespace tarnwick::tasks
