// Task lists of a room, their items and the items' comments. A change is
// answered with the whole list as it now stands.
#include "base/log.hpp"
#include "net/rest_families.hpp"
#include "net/rest_steps.hpp"
#include "net/urls.hpp"
#include "protocol/task_records.hpp"

namespace tarnwick::net {

namespace {

using nlohmann::json;

// Takes a request that is already built and leaves the reading of the reply to task_list_answer,
// so the callers differ only in route, body, room and ask. A caller with no ask leaves it 0, and
// one that passes no room gives nullopt.
Step change(RestTask& t, http::Request request, std::optional<std::int32_t> room, std::uint64_t ask = 0) {
    auto outcome = co_await send(t, std::move(request));
    task_list_answer(t, outcome, room, ask);
}

}  // namespace

Step run_op(RestTask& t, const Rest::TaskLists& op) {
    std::string url = endpoint(t.base, {"rooms", op.room_id, "tasks"});
    auto lists = co_await get_json<std::vector<protocol::TaskList>>(*t.client, url, t.token, t.timing.request);
    // A failed load ends in the log alone: no event goes out, so the receiver is not told that the
    // lists are missing. A failed load of comments does send one.
    if (!lists) {
        log::get("net")->warn("task lists of room {}: {}", op.room_id, lists.error());
        co_return;
    }
    report(t, NetEvent::TaskLists{op.room_id, std::move(lists).value()});
}

Step run_op(RestTask& t, const Rest::CreateTaskList& op) {
    // Each inner pair starts with a string, so nlohmann builds an object with two members here,
    // not an array of arrays.
    json body{{"items", op.items}, {"title", op.title}};
    http::Request request = json_request("POST", endpoint(t.base, {"rooms", op.room_id, "tasks"}), t.token, body, t.timing.request);
    std::optional<std::int32_t> room = op.room_id;
    co_await change(t, std::move(request), room, op.ask);
}

Step run_op(RestTask& t, const Rest::RenameTaskList& op) {
    http::Request request = json_request("PATCH", endpoint(t.base, {"tasks", op.list_id}), t.token, json{{"title", op.title}},
                                    t.timing.request);
    std::optional<std::int32_t> room = std::nullopt;
    co_await change(t, std::move(request), room);
}

Step run_op(RestTask& t, const Rest::DeleteTaskList& op) {
    http::Request request = bearer_request("DELETE", endpoint(t.base, {"tasks", op.list_id}), t.token, t.timing.request);
    // This does not go through change, because no list is left for the reply to carry. Success is
    // judged by ok_or_error alone, and the event names the list by the ids of the operation.
    auto outcome = co_await send(t, std::move(request));
    auto done = ok_or_error(outcome);
    if (!done) co_return report(t, NetEvent::TaskFailed{done.error(), op.room_id});
    report(t, NetEvent::TaskListRemoved{op.room_id, op.list_id});
}

Step run_op(RestTask& t, const Rest::AddTask& op) {
    http::Request request = json_request("POST", endpoint(t.base, {"tasks", op.list_id, "items"}), t.token, json{{"text", op.text}},
                                    t.timing.request);
    std::optional<std::int32_t> room = std::nullopt;
    co_await change(t, std::move(request), room, op.ask);
}

Step run_op(RestTask& t, const Rest::UpdateTask& op) {
    // The changes are the whole PATCH body, so whoever fills the operation decides which fields
    // are sent.
    http::Request request = json_request("PATCH", endpoint(t.base, {"task-items", op.item_id}), t.token, op.changes, t.timing.request);
    std::optional<std::int32_t> room = std::nullopt;
    co_await change(t, std::move(request), room);
}

Step run_op(RestTask& t, const Rest::DeleteTask& op) {
    http::Request request = bearer_request("DELETE", endpoint(t.base, {"task-items", op.item_id}), t.token, t.timing.request);
    std::optional<std::int32_t> room = std::nullopt;
    // Unlike the removal of a whole list, removing one item leaves a list behind, so the reply is
    // read as that list and reported like an edit.
    co_await change(t, std::move(request), room);
}

Step run_op(RestTask& t, const Rest::TaskComments& op) {
    std::string url = endpoint(t.base, {"task-items", op.item_id, "comments"});
    auto comments = co_await get_json<std::vector<protocol::TaskComment>>(*t.client, url, t.token, t.timing.request);
    if (!comments) {
        log::get("net")->warn("comments of task {}: {}", op.item_id, comments.error());
        // An empty list marked failed: the item's comment area stops
        // waiting without taking it for a task that has no comments.
        co_return report(t, NetEvent::TaskComments{op.item_id, {}, true});
    }
    report(t, NetEvent::TaskComments{op.item_id, std::move(comments).value()});
}

Step run_op(RestTask& t, const Rest::PostComment& op) {
    // The reply is the stored comment and not a task list, so it is read here instead of in
    // change. Both outcomes return op.ask, which lets the receiver match the answer to its own
    // request.
    http::Request request = json_request("POST", endpoint(t.base, {"task-items", op.item_id, "comments"}), t.token,
                                                 json{{"body", op.body}}, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto comment = json_of<protocol::TaskComment>(outcome);
    if (!comment) co_return report(t, NetEvent::TaskFailed{comment.error(), std::nullopt, op.ask});
    report(t, NetEvent::CommentPosted{std::move(comment).value(), op.ask});
}

Step run_op(RestTask& t, const Rest::DeleteComment& op) {
    http::Request request = bearer_request("DELETE", endpoint(t.base, {"task-comments", op.comment_id}), t.token,
                                                   t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    // A 2xx answer is the deletion done, whatever its body says (an empty
    // body included): the comment is gone on the service.
    auto done = ok_or_error(outcome);
    if (!done) co_return report(t, NetEvent::TaskFailed{done.error(), std::nullopt});
    // The item id is not part of the request; it only travels through to the event, beside the
    // comment id, so the receiver knows which item the comment belonged to.
    report(t, NetEvent::CommentRemoved{op.item_id, op.comment_id});
}

}  // namespace tarnwick::net
