// What the task screens' actions send: one request per action in order,
// toggles by the held status, trimmed texts, one comments load at a time,
// and typed texts kept until the service takes them.
#include "app/task_actions.hpp"

#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace tarnwick::tasks {
namespace {

using net::Rest;
using E = net::NetEvent;

// Runs batches of task actions for room 7 and checks the requests they turn into, then plays the
// service's answers back as network events to see what the screen keeps. An answer carries the ask
// of the request it belongs to, which is how a refusal or a success finds the right draft or form.
// The requests are emptied by reading them, so a count taken after a second batch covers that
// batch alone.
protocol::TaskList room_list() {
    protocol::TaskList l;
    l.id = 4;
    l.room_id = 7;
    l.title = "Trip";
    // Handed out in order to ids 40 to 43, so 40 is done, 41 blocked, 42 open and 43 later. The
    // toggle test depends on this order.
    const char* statuses[] = {"done", "blocked", "open", "later"};
    for (int i = 0; i < 4; ++i) {
        protocol::TaskItem item;
        item.id = 40 + i;
        item.list_id = 4;
        item.status = statuses[i];
        l.items.push_back(item);
    }
    return l;
}

// Starts each test with room 7 on screen and its one list loaded. reset_for comes before loaded,
// so the tasks already belong to room 7 when the list arrives.
struct TaskActions : ::testing::Test {
    test::AppHarness h{test::SignedIn::ada};
    void SetUp() override {
        h.app.view = app::View::room_of(7);
        h.app.tasks.reset_for(7);
        h.app.tasks.loaded(7, {room_list()});
    }
    void run(Acts acts) { apply(h.app, 7, std::move(acts)); }
    // Gives each update as its id and its JSON, whose keys come out in alphabetical order: "note"
    // stands before "status" whatever order they were set in.
    std::vector<std::string> updates() {
        std::vector<std::string> out;
        for (const auto& op : h.rest_ops<Rest::UpdateTask>())
            out.push_back(std::to_string(op.item_id) + " " + op.changes.dump());
        return out;
    }
};

TEST_F(TaskActions, ToggleSendsTheOppositeOfTheHeldStatus) {
    // Done turns to open, and the other three statuses turn to done, "later" among them. Task 99
    // is not held, so there is no status to reverse and nothing goes out: five actions, four
    // requests.
    run({{Act::Toggle{40}}, {Act::Toggle{41}}, {Act::Toggle{42}}, {Act::Toggle{43}}, {Act::Toggle{99}}});
    EXPECT_EQ(updates(), (std::vector<std::string>{R"(40 {"status":"open"})", R"(41 {"status":"done"})",
                                                   R"(42 {"status":"done"})", R"(43 {"status":"done"})"}));
}

TEST_F(TaskActions, ChangesOfATaskGoAsTheirObjects) {
    // Blank values are sent, not left out: a note of spaces becomes an empty note that still marks
    // the task blocked, and an empty assignee goes as an empty string.
    run({{Act::SetStatus{42, "done"}},
         {Act::MarkStuck{42, "   "}},
         {Act::Assign{42, ""}},
         {Act::Assign{42, "db-3"}},
         {Act::EditTask{42, "  Pack the tent \n"}}});
    EXPECT_EQ(updates(), (std::vector<std::string>{R"(42 {"status":"done"})", R"(42 {"note":"","status":"blocked"})",
                                                   R"(42 {"assignee_id":""})", R"(42 {"assignee_id":"db-3"})",
                                                   R"(42 {"text":"Pack the tent"})"}));
    EXPECT_TRUE(h.rest_ops<Rest::TaskComments>().empty()) << "comments asked for a task never opened";
}

TEST_F(TaskActions, MarkingALoadedTaskStuckReloadsItsThread) {
    // An entry, even an empty one, means the thread has been loaded. That is what makes marking
    // the task stuck ask for its comments again.
    h.app.tasks.comments[42] = {};
    run({{Act::MarkStuck{42, " no tent "}}});
    // Reading what was sent takes it, so both are read from one take.
    std::vector<std::string> sent;
    // Walks the raw commands because their order across two kinds of request matters here: the
    // update first, then the comments.
    for (const auto& c : h.net.sent())
        if (auto* r = std::get_if<net::NetCommand::Rest>(&c.kind)) {
            if (auto* u = std::get_if<Rest::UpdateTask>(&r->op.kind)) sent.push_back(u->changes.dump());
            if (auto* k = std::get_if<Rest::TaskComments>(&r->op.kind)) sent.push_back("comments of " + std::to_string(k->item_id));
        }
    EXPECT_EQ(sent, (std::vector<std::string>{R"({"note":"no tent","status":"blocked"})", "comments of 42"}));
    EXPECT_TRUE(h.app.tasks.comments_requested.contains(42));
}

TEST_F(TaskActions, CommentsAreLoadedOnceAtATimeAndAgainAfterAFailure) {
    run({{Act::LoadComments{42}}, {Act::LoadComments{42}}});
    EXPECT_EQ(h.rest_ops<Rest::TaskComments>().size(), 1u);
    // The last field marks the load as failed. The task gets no entry in comments, and its id is
    // remembered as failed, which leaves the way open for another try.
    h.apply(E{E::TaskComments{42, {}, true}});
    EXPECT_FALSE(h.app.tasks.comments.contains(42)) << "a failed load shown as no comments";
    EXPECT_TRUE(h.app.tasks.comments_failed.contains(42));
    run({{Act::LoadComments{42}}});
    EXPECT_EQ(h.rest_ops<Rest::TaskComments>().size(), 1u) << "not asked for again";
    EXPECT_FALSE(h.app.tasks.comments_failed.contains(42));
    // A successful load of nothing does leave an entry, so an empty thread differs from one that
    // is not loaded.
    h.apply(E{E::TaskComments{42, {}}});
    EXPECT_TRUE(h.app.tasks.comments.contains(42));
}

TEST_F(TaskActions, ListChangesCarryTheRoomAndTrimmedTexts) {
    run({{Act::CreateList{"Trip", {"Tent", "Stove"}}},
         {Act::RenameList{4, " Coast trip "}},
         {Act::AddTask{4, " Map "}},
         {Act::DeleteTask{41}},
         {Act::DeleteComment{42, 9}},
         {Act::DeleteList{4}}});
    const auto sent = h.net.sent();
    // Picks one kind of request out of the single take above. The argument serves just to name the
    // type, since a template lambda cannot easily be given one in angle brackets.
    auto ops = [&]<class Op>(Op) {
        std::vector<Op> out;
        for (const auto& c : sent)
            if (auto* r = std::get_if<net::NetCommand::Rest>(&c.kind))
                if (auto* op = std::get_if<Op>(&r->op.kind)) out.push_back(*op);
        return out;
    };
    auto made = ops(Rest::CreateTaskList{});
    ASSERT_EQ(made.size(), 1u);
    // The action names no room. It comes from the room that apply() was called with, as does the
    // room of the deleted list below.
    EXPECT_EQ(made[0].room_id, 7);
    EXPECT_EQ(made[0].items, (std::vector<std::string>{"Tent", "Stove"}));
    EXPECT_EQ(ops(Rest::RenameTaskList{}).at(0).title, "Coast trip");
    EXPECT_EQ(ops(Rest::AddTask{}).at(0).text, "Map");
    EXPECT_EQ(ops(Rest::DeleteTask{}).at(0).item_id, 41);
    EXPECT_EQ(ops(Rest::DeleteComment{}).at(0).comment_id, 9);
    auto deleted = ops(Rest::DeleteTaskList{});
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].room_id, 7);
}

TEST_F(TaskActions, OpenListShowsThePanelAtTheListAndSendsNothing) {
    run({{Act::OpenList{4}}});
    EXPECT_TRUE(h.app.tasks_open);
    EXPECT_EQ(h.app.tasks.focus_list, 4);
    EXPECT_TRUE(h.sent().empty());
}

TEST_F(TaskActions, ARefusedCommentKeepsItsTextAndATakenOneEmptiesTheBox) {
    Tasks& t = h.app.tasks;
    t.comment_drafts[42] = "  See you there ";
    // Both actions carry the same draft in one batch, and the second is dropped because the first
    // has no answer yet.
    run({{Act::PostComment{42, t.comment_drafts[42]}}, {Act::PostComment{42, t.comment_drafts[42]}}});
    auto posts = h.rest_ops<Rest::PostComment>();
    ASSERT_EQ(posts.size(), 1u) << "a second send while the first is under way";
    EXPECT_EQ(posts[0].body, "See you there");
    EXPECT_EQ(t.comment_drafts[42], "  See you there ") << "the box emptied before the answer";

    // The refusal ends the request under way, so the same text can be posted again, and the box
    // still holds it with its spaces. The notice gives a general sentence in place of the HTTP
    // status.
    h.apply(E{E::TaskFailed{"HTTP 500 Internal Server Error", std::nullopt, posts[0].ask}});
    EXPECT_EQ(t.comment_drafts[42], "  See you there ");
    EXPECT_EQ(h.notice(), "Couldn’t save. Try again. (error)");

    run({{Act::PostComment{42, t.comment_drafts[42]}}});
    posts = h.rest_ops<Rest::PostComment>();
    ASSERT_EQ(posts.size(), 1u) << "the refused text cannot be sent again";
    protocol::TaskComment stored;
    stored.id = 5;
    stored.item_id = 42;
    stored.body = "See you there";
    // Uses the ask of the second post, since posts was read anew after the retry. This answer is
    // what empties the box.
    h.apply(E{E::CommentPosted{stored, posts[0].ask}});
    EXPECT_EQ(t.comment_drafts[42], "");
}

TEST_F(TaskActions, TheNewListFormStaysOpenUntilItsListIsSaved) {
    Tasks& t = h.app.tasks;
    // The form holds the text as typed, while the action carries the items already split. After
    // the refusal it is the typed text, dashes included, that must still be there.
    t.new_list = {{"Groceries", "- milk\n- eggs"}};
    run({{Act::CreateList{"Groceries", {"milk", "eggs"}}}});
    auto made = h.rest_ops<Rest::CreateTaskList>();
    ASSERT_EQ(made.size(), 1u);
    h.apply(E{E::TaskFailed{"Give the list a title.", 7, made[0].ask}});
    ASSERT_TRUE(t.new_list);
    EXPECT_EQ(t.new_list->second, "- milk\n- eggs");

    run({{Act::CreateList{"Groceries", {"milk", "eggs"}}}});
    made = h.rest_ops<Rest::CreateTaskList>();
    ASSERT_EQ(made.size(), 1u);
    protocol::TaskList saved = room_list();
    // A new id, so the saved list stands beside list 4 and the count becomes 2.
    saved.id = 5;
    h.apply(E{E::TaskListSaved{saved, made[0].ask}});
    EXPECT_FALSE(t.new_list);
    EXPECT_EQ(t.lists.size(), 2u);
}

}  // namespace
}  // namespace tarnwick::tasks
