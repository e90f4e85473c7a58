// Task-list changes pushed by the service, and task notices. The task state
// drops changes about a room other than its own; a notice is only posted
// when the user is not already looking at that room.
#include <algorithm>
#include <fmt/format.h>

#include "app/server_reactions.hpp"
#include "notify/notify.hpp"

namespace tarnwick::app {

namespace {

std::string title_of_room(const App& app, std::int32_t room_id) {
    auto it = std::find_if(app.rooms.begin(), app.rooms.end(), [&](const auto& r) { return r.id == room_id; });
    return it != app.rooms.end() ? it->name : fmt::format("Room {}", room_id);
}

}  // namespace

void react(App& app, Context&, const SM::TaskListChanged& m) { app.tasks.store(m.room_id, m.list); }

void react(App& app, Context&, const SM::TaskListDeleted& m) { app.tasks.remove(m.room_id, m.list_id); }

void react(App& app, Context&, const SM::TaskCommentAdded& m) { app.tasks.comment_added(m.comment); }

void react(App& app, Context&, const SM::TaskCommentDeleted& m) {
    app.tasks.comment_deleted(m.item_id, m.comment_id);
}

void react(App& app, Context& ctx, const SM::TaskNotice& m) {
    if (app.view == View::room_of(m.room_id) && !app.hidden && app.looking(ctx)) return;
    notify::message_received(title_of_room(app, m.room_id), m.body, app.activate_tx);
    ctx.request_attention();
}

}  // namespace tarnwick::app
