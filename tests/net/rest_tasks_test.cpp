// Task list operations against the local service: changes answered with
// the whole list, failures as TaskFailed with the text unchanged and the
// room where one was passed, and a comment deleted with an empty 2xx body.
#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/rest_run.hpp"

namespace tarnwick::net {
namespace {

using namespace std::chrono_literals;

using test::kinds;
using test::NetHarness;
using test::run_quiet;
using test::run_until;
using E = NetEvent;
using R = Rest;
using Strings = std::vector<std::string>;

TEST(RestTasks, ListsItemsAndCommentsRoundTrip) {
    NetHarness h;
    h.sign_in();
    // The 21 is a number of the caller's choosing that comes back in the event, so an answer can
    // be matched to its request.
    auto made = run_until<E::TaskListSaved>(h, R{R::CreateTaskList{1, "Launch", {"Write notes", "Tag release"}, 21}});
    // The exact body shows that the ask is not sent to the service, so it has to be kept on the
    // client's side until the reply arrives.
    EXPECT_EQ(h.svc().wait_request("POST", "/rooms/1/tasks", 1s)->body,
              R"({"items":["Write notes","Tag release"],"title":"Launch"})");
    // The list is copied, so its ids stay usable for the later operations whatever happens to the
    // events it came from.
    auto list = made.back().get<E::TaskListSaved>()->list;
    EXPECT_EQ(made.back().get<E::TaskListSaved>()->ask, 21u);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1].text, "Tag release");

    auto lists = test::last_of<E::TaskLists>(h, R{R::TaskLists{1}});
    EXPECT_EQ(lists->room_id, 1);
    ASSERT_EQ(lists->lists.size(), 1u);

    auto renamed = test::last_of<E::TaskListSaved>(h, R{R::RenameTaskList{list.id, "Ship"}});
    EXPECT_EQ(renamed->list.title, "Ship");
    auto added = test::last_of<E::TaskListSaved>(h, R{R::AddTask{list.id, "Celebrate", 22}});
    EXPECT_EQ(added->ask, 22u);
    ASSERT_EQ(added->list.items.size(), 3u);
    int32_t item = added->list.items[0].id;
    // Two fields are changed in one request, and the answer is again the whole list, so the new
    // values are read from the item's place in it.
    auto done = test::last_of<E::TaskListSaved>(h, R{R::UpdateTask{item, {{"status", "done"}, {"note", "ok"}}}});
    EXPECT_EQ(done->list.items[0].status, "done");
    EXPECT_EQ(done->list.items[0].note, "ok");

    auto posted = test::last_of<E::CommentPosted>(h, R{R::PostComment{item, "Looks good", 23}});
    EXPECT_EQ(posted->ask, 23u);
    EXPECT_EQ(posted->comment.body, "Looks good");
    EXPECT_EQ(posted->comment.item_id, item);
    auto comments = test::last_of<E::TaskComments>(h, R{R::TaskComments{item}});
    // The thread holds the status change recorded by the service, then the comment.
    ASSERT_EQ(comments->comments.size(), 2u);
    EXPECT_EQ(comments->comments[0].kind, "done");
    EXPECT_EQ(comments->comments[1].body, "Looks good");
    EXPECT_FALSE(comments->failed);
    // The service answers 204 with no body: the comment is gone all the same.
    auto removed = run_until<E::CommentRemoved>(h, R{R::DeleteComment{item, posted->comment.id}});
    EXPECT_EQ(kinds(removed), (Strings{"CommentRemoved"}));
    EXPECT_EQ(removed[0].get<E::CommentRemoved>()->comment_id, posted->comment.id);

    // Three items less the deleted one leaves two. Deleting a task is answered with the remaining
    // list, while deleting the list itself gives an event with just its ids.
    auto left = test::last_of<E::TaskListSaved>(h, R{R::DeleteTask{item}});
    EXPECT_EQ(left->list.items.size(), 2u);
    auto gone = test::last_of<E::TaskListRemoved>(h, R{R::DeleteTaskList{1, list.id}});
    EXPECT_EQ(gone->room_id, 1);
    EXPECT_EQ(gone->list_id, list.id);
}

TEST(RestTasks, ChangesFailAsTaskFailedWithTheirRoom) {
    struct Case {
        R op;
        const char* endpoint;
        std::optional<std::int32_t> room;
        std::uint64_t ask = 0;  // carried back where the request had one
    };
    // The room is expected only where the request itself carried one: creating and deleting a
    // list. The other requests name a list, a task or a comment, and their failures must not make
    // up a room. The ids need not exist, since the replies are scripted.
    const Case cases[] = {
        {R{R::CreateTaskList{1, "T", {}, 31}}, "POST /rooms/1/tasks", 1, 31},
        {R{R::RenameTaskList{5, "T"}}, "PATCH /tasks/5", std::nullopt},
        {R{R::DeleteTaskList{1, 5}}, "DELETE /tasks/5", 1},
        {R{R::AddTask{5, "x", 32}}, "POST /tasks/5/items", std::nullopt, 32},
        {R{R::UpdateTask{6, {{"status", "done"}}}}, "PATCH /task-items/6", std::nullopt},
        {R{R::DeleteTask{6}}, "DELETE /task-items/6", std::nullopt},
        {R{R::PostComment{6, "b", 33}}, "POST /task-items/6/comments", std::nullopt, 33},
        {R{R::DeleteComment{6, 9}}, "DELETE /task-comments/9", std::nullopt},
    };
    NetHarness h;
    h.sign_in();
    for (auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        h.svc().script_next(c.endpoint, {.status = 500, .body = ""});
        auto failed = test::last_of<E::TaskFailed>(h, c.op);
        EXPECT_EQ(failed->message, "HTTP 500 Internal Server Error");  // no friendly text here
        // Both sides are optional, and an empty one equals only another empty one, so this also
        // fails if a room turns up where none was passed.
        EXPECT_EQ(failed->room_id, c.room);
        EXPECT_EQ(failed->ask, c.ask);
    }
    // Against the real model: an unknown list is the service's own text.
    auto missing = test::last_of<E::TaskFailed>(h, R{R::AddTask{4242, "x"}});
    EXPECT_EQ(missing->message, "No such list.");
}

TEST(RestTasks, LoadingFailuresWarn) {
    NetHarness h;
    h.sign_in();
    // Capturing starts before the failing requests, so that their log lines are caught.
    test::LogCapture log("net");
    // The two loads differ on failure: task lists give only a log line, while comments also give
    // an event marked as failed.
    h.svc().script_next("GET /rooms/1/tasks", {.status = 500});
    EXPECT_TRUE(run_quiet(h, R{R::TaskLists{1}}).empty());
    // Task 77 does not exist, so the refusal comes from the ordinary route with its own text, "No
    // such task.", and not from a bare status as for the lists.
    auto empty = test::last_of<E::TaskComments>(h, R{R::TaskComments{77}});
    EXPECT_EQ(empty->item_id, 77);
    EXPECT_TRUE(empty->comments.empty());
    EXPECT_TRUE(empty->failed) << "a failed load is not a task without comments";
    EXPECT_TRUE(test::eventually_logged(log, "task lists of room 1: HTTP 500 Internal Server Error"));
    EXPECT_TRUE(test::eventually_logged(log, "comments of task 77: No such task."));
}

}  // namespace
}  // namespace tarnwick::net
