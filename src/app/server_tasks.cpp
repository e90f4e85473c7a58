// Task-list changes pushed by the service, and task notices. The task state
// drops changes about a room other than its own; a notice is only posted
// when the user is not already looking at that room.
#include "app/server_reactions.hpp"
#include "notify/notify.hpp"

namespace tarnwick::app::server {

void react(Scope& s, const M::TaskListChanged& m) {
    App& app = s.app;
    app.tasks.store(m.room_id, m.list);
}

void react(Scope& s, const M::TaskListDeleted& m) {
    App& app = s.app;
    app.tasks.remove(m.room_id, m.list_id);
}

void react(Scope& s, const M::TaskCommentAdded& m) {
    App& app = s.app;
    app.tasks.comment_added(m.comment);
}

void react(Scope& s, const M::TaskCommentDeleted& m) {
    App& app = s.app;
    app.tasks.comment_deleted(m.item_id, m.comment_id);
}

void react(Scope& s, const M::TaskNotice& m) {
    App& app = s.app;
    if (app.view == View::room_of(m.room_id) && !app.hidden && app.looking(s.ctx)) return;
    notify::message_received(app.room_name(m.room_id), m.body, app.activate_tx);
    s.ctx.request_attention();
}

}  // namespace tarnwick::app::server
