// Opening a room or a private conversation, the partner entries of the
// private-conversation list, the unread line of a private conversation and
// the jump to one message. Only queues requests; never waits for answers.
#include <algorithm>
#include <fmt/format.h>

#include "app/app.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app {

using protocol::ClientMessage;

void App::open_room(const protocol::RoomInfo& room) {
    if (joined_room == room.id) {
        view = View::room_of(room.id);
        return;
    }
    if (!room.is_private || room.is_member) return join_room(room.id, std::nullopt);
    // Without password information the dialog is the safer guess: the
    // service still refuses a room that has none.
    if (room.has_password.value_or(true)) {
        password_room = room.id;
        password_room_name = room.name;
        room_password.clear();
        return;
    }
    pending_notice = PendingNotice{
        fmt::format("“{}” is invite-only. Ask one of its members to invite you.", room.name), true};
}

void App::join_room(std::int32_t room_id, std::optional<std::string> password) {
    room_msgs.clear();
    stick_bottom = true;
    room_users.clear();
    pinned_ids.clear();
    pinned.clear();
    history_hits.clear();
    history_sent.clear();
    history_done.clear();
    reply_to.reset();
    editing.reset();
    composer_text.clear();
    attachments.clear();
    view = View::room_of(room_id);
    room_files.clear();
    auto it = std::find_if(rooms.begin(), rooms.end(), [&](const auto& r) { return r.id == room_id; });
    if (it != rooms.end()) it->is_new = false;
    joining_room = room_id;
    room_more = false;
    room_loading = false;
    older_anchor.reset();
    settled_room.reset();
    room_typers.clear();
    tasks.reset_for(room_id);
    take_unsent();
    net.ws(ClientMessage{ClientMessage::JoinRoom{room_id, std::move(password)}});
    // A private room the user is not in yet answers these with a refusal,
    // whose notice would hide why a join failed: they wait for the join.
    if (room_readable(room_id)) ask_room_lists(room_id);
}

bool App::room_readable(std::int32_t room_id) const {
    auto same = [&](const protocol::RoomInfo& r) { return r.id == room_id; };
    auto it = std::find_if(rooms.begin(), rooms.end(), same);
    if (it == rooms.end()) {
        it = std::find_if(room_hits.second.begin(), room_hits.second.end(), same);
        if (it == room_hits.second.end()) return true;
    }
    return !it->is_private || it->is_member;
}

void App::ask_room_lists(std::int32_t room_id) {
    net.rest(net::Rest{net::Rest::RoomMembers{room_id}});
    net.rest(net::Rest{net::Rest::RoomPins{room_id}});
    net.rest(net::Rest{net::Rest::TaskLists{room_id}});
}

void App::open_pm(const std::string& peer_id) {
    const std::string peer = peer_id;  // the argument may live in a list changed below
    if (joined_room) {
        joined_room.reset();
        net.ws(ClientMessage{ClientMessage::LeaveRoom{}});
    }
    actions_for.reset();
    view = View::pm_of(peer);
    reply_to.reset();
    editing.reset();
    composer_text.clear();
    attachments.clear();
    take_unsent();
    jump_bottom = true;
    auto held = pm_msgs.find(peer);
    if (held != pm_msgs.end() && !held->second.empty()) {
        stick_bottom = false;
        settle_frames = 3;
    } else {
        stick_bottom = true;
    }
    Contact& entry = contact_mut(peer);
    unread_on_open = entry.unread;
    entry.unread = 0;
    unread_line.reset();
    place_pm_line(peer);
    net.ws(ClientMessage{ClientMessage::MarkPrivateRead{peer}});
    if (pm_open.insert(peer).second) net.ws(ClientMessage{ClientMessage::GetPrivateHistory{peer}});
}

Contact& App::contact_mut(const std::string& peer) {
    auto it = std::find_if(contacts.begin(), contacts.end(), [&](const Contact& c) { return c.peer_id == peer; });
    if (it != contacts.end()) return *it;
    auto n = protocol::numeric_id(peer);
    if (n) net.rest(net::Rest{net::Rest::UserProfile{*n}});
    Contact c;
    c.peer_id = peer;
    c.name = n ? "Loading..." : "Guest";
    contacts.push_back(std::move(c));
    return contacts.back();
}

void App::place_pm_line(const std::string& peer) {
    std::uint32_t unread = std::exchange(unread_on_open, 0);
    if (unread == 0) return;
    std::vector<const Msg*> theirs;
    if (auto it = pm_msgs.find(peer); it != pm_msgs.end())
        for (const auto& m : it->second)
            if (!m.mine && !m.call_log) theirs.push_back(&m);
    if (theirs.empty()) {
        unread_on_open = unread;  // the history is not here yet
        return;
    }
    std::size_t at = unread >= theirs.size() ? 0 : theirs.size() - unread;
    unread_line = std::pair{View::pm_of(peer), theirs[at]->id};
    unread_line_set = true;
}

void App::reconcile_open_pm() {
    if (!view.is_pm()) return;
    const std::string peer = view.peer;
    Contact& entry = contact_mut(peer);
    if (entry.unread == 0) return;
    entry.unread = 0;
    net.ws(ClientMessage{ClientMessage::MarkPrivateRead{peer}});
}

void App::jump_to_message(const std::string& message_id) {
    scroll_to = ScrollTo{message_id, view, 0};
    show_pins = false;
    show_history = false;
}

}  // namespace tarnwick::app
