// Operations of neighbouring topics (lists kept in order, opening
// conversations, pictures, history pages, calls) in the smallest form the
// event handler and the account actions need. Each moves to its own topic's
// file, with its full behaviour, when that topic is built.
#include <algorithm>
#include <fmt/format.h>

#include "app/app.hpp"
#include "lib/log.hpp"
#include "protocol/ids.hpp"
#include "protocol/text_fold.hpp"

namespace tarnwick::app {

void App::sort_rooms(std::vector<protocol::RoomInfo>& list) {
    auto key = [](const protocol::RoomInfo& r) -> const std::string& {
        return r.last_activity.empty() ? r.created_at : r.last_activity;
    };
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        if (key(a) != key(b)) return key(a) > key(b);
        return protocol::lower(a.name) < protocol::lower(b.name);
    });
}

void App::sort_contacts(std::vector<Contact>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Contact& a, const Contact& b) {
        if (a.last_ts != b.last_ts) return a.last_ts > b.last_ts;
        return protocol::lower(a.name) < protocol::lower(b.name);
    });
}

std::string App::preview_of(const std::string& text, const std::vector<protocol::FileRef>& files) {
    if (!text.empty() || files.empty()) return text;
    return files.front().filename;
}

void App::open_room(const protocol::RoomInfo& room) {
    if (joined_room == room.id) {
        view = View::room_of(room.id);
        return;
    }
    if (!room.is_private || room.is_member) return join_room(room.id, std::nullopt);
    if (room.has_password.value_or(true)) {
        password_room = room.id;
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
    for (auto& r : rooms)
        if (r.id == room_id) {
            r.is_new = false;
            break;
        }
    joining_room = room_id;
    room_more = false;
    room_loading = false;
    older_anchor.reset();
    settled_room.reset();
    room_typers.clear();
    tasks.reset_for(room_id);
    net.ws(protocol::ClientMessage::JoinRoom{room_id, std::move(password)});
    net.rest(net::Rest{net::Rest::RoomMembers{room_id}});
    net.rest(net::Rest{net::Rest::RoomPins{room_id}});
    net.rest(net::Rest{net::Rest::TaskLists{room_id}});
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

// Calls start with the call engine.
void App::maybe_start_engine(Context&) {}

// Pictures arrive with the picture decoder; until then their bytes are dropped.
void App::request_avatar(const std::string&) {}
void App::take_decoded(Context&) {}
void App::picture_arrived(std::int32_t, bool, std::string) {}
void App::avatar_arrived(std::string, std::string) {}
void App::forget_pictures() {
    images_pending.clear();
    originals_pending.clear();
    avatars_pending.clear();
}

// Older pages arrive with history paging.
void App::older_room_page(net::NetEvent::OlderRoomHistory) { room_loading = false; }
void App::older_pm_page(net::NetEvent::OlderPmHistory page) { pm_loading.erase(page.peer); }
void App::older_page_failed() {
    room_loading = false;
    pm_loading.clear();
    older_anchor.reset();
}

}  // namespace tarnwick::app
