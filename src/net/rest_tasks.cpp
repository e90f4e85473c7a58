// Task lists of a room, their items and the items' comments. A change is
// answered with the whole list as it now stands.
#include "lib/log.hpp"
#include "net/rest_families.hpp"
#include "net/rest_steps.hpp"
#include "net/urls.hpp"
#include "protocol/task_records.hpp"

namespace tarnwick::net {

namespace {

using nlohmann::json;

Step change(RestTask& t, http::Request request, std::optional<std::int32_t> room) {
    auto outcome = co_await send(t, std::move(request));
    task_list_answer(t, outcome, room);
}

}  // namespace

Step run_op(RestTask& t, const Rest::TaskLists& op) {
    auto lists = co_await get_json<std::vector<protocol::TaskList>>(*t.client, endpoint(t.base, {"rooms", op.room_id, "tasks"}),
                                                                    t.token, t.timing.request);
    if (!lists) {
        log::get("net")->warn("task lists of room {}: {}", op.room_id, lists.error());
        co_return;
    }
    report(t, NetEvent::TaskLists{op.room_id, std::move(lists).value()});
}

Step run_op(RestTask& t, const Rest::CreateTaskList& op) {
    json body{{"items", op.items}, {"title", op.title}};
    co_await change(t, json_request("POST", endpoint(t.base, {"rooms", op.room_id, "tasks"}), t.token, body, t.timing.request),
                    op.room_id);
}

Step run_op(RestTask& t, const Rest::RenameTaskList& op) {
    co_await change(t, json_request("PATCH", endpoint(t.base, {"tasks", op.list_id}), t.token, json{{"title", op.title}},
                                    t.timing.request),
                    std::nullopt);
}

Step run_op(RestTask& t, const Rest::DeleteTaskList& op) {
    auto outcome = co_await send(t, bearer_request("DELETE", endpoint(t.base, {"tasks", op.list_id}), t.token, t.timing.request));
    auto done = ok_or_error(outcome);
    if (!done) co_return report(t, NetEvent::TaskFailed{done.error(), op.room_id});
    report(t, NetEvent::TaskListRemoved{op.room_id, op.list_id});
}

Step run_op(RestTask& t, const Rest::AddTask& op) {
    co_await change(t, json_request("POST", endpoint(t.base, {"tasks", op.list_id, "items"}), t.token, json{{"text", op.text}},
                                    t.timing.request),
                    std::nullopt);
}

Step run_op(RestTask& t, const Rest::UpdateTask& op) {
    co_await change(t, json_request("PATCH", endpoint(t.base, {"task-items", op.item_id}), t.token, op.changes, t.timing.request),
                    std::nullopt);
}

Step run_op(RestTask& t, const Rest::DeleteTask& op) {
    co_await change(t, bearer_request("DELETE", endpoint(t.base, {"task-items", op.item_id}), t.token, t.timing.request),
                    std::nullopt);
}

Step run_op(RestTask& t, const Rest::TaskComments& op) {
    auto comments = co_await get_json<std::vector<protocol::TaskComment>>(
        *t.client, endpoint(t.base, {"task-items", op.item_id, "comments"}), t.token, t.timing.request);
    if (!comments) {
        log::get("net")->warn("comments of task {}: {}", op.item_id, comments.error());
        // An empty list, so the item's comment area stops waiting.
        co_return report(t, NetEvent::TaskComments{op.item_id, {}});
    }
    report(t, NetEvent::TaskComments{op.item_id, std::move(comments).value()});
}

Step run_op(RestTask& t, const Rest::PostComment& op) {
    auto outcome = co_await send(t, json_request("POST", endpoint(t.base, {"task-items", op.item_id, "comments"}), t.token,
                                                 json{{"body", op.body}}, t.timing.request));
    auto comment = json_of<protocol::TaskComment>(outcome);
    if (!comment) co_return report(t, NetEvent::TaskFailed{comment.error(), std::nullopt});
    report(t, NetEvent::CommentPosted{std::move(comment).value()});
}

Step run_op(RestTask& t, const Rest::DeleteComment& op) {
    auto outcome = co_await send(t, bearer_request("DELETE", endpoint(t.base, {"task-comments", op.comment_id}), t.token,
                                                   t.timing.request));
    // A 2xx answer is the deletion done, whatever its body says (an empty
    // body included): the comment is gone on the service.
    auto done = ok_or_error(outcome);
    if (!done) co_return report(t, NetEvent::TaskFailed{done.error(), std::nullopt});
    report(t, NetEvent::CommentRemoved{op.item_id, op.comment_id});
}

}  // namespace tarnwick::net
