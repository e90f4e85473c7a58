// Reactions to the server messages of rooms: who is present, joining and
// leaving, the first history page, the room's messages and their changes,
// the room list's activity, and typing in rooms and private conversations.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "app/lists.hpp"
#include "app/server_reactions.hpp"
#include "notify/notify.hpp"
#include "protocol/time_text.hpp"

namespace tarnwick::app::server {

namespace {

using namespace std::chrono_literals;

// How long a typing indicator shows without a renewal.
constexpr auto k_typing_for = 5s;

template <class List, class Pred>
auto* first_where(List& list, Pred pred) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

// The pointer is into the room list, so it must be looked up again after a room is added or the
// list is sorted.
protocol::RoomInfo* room_entry(App& app, std::int32_t id) {
    return first_where(app.rooms, [&](const protocol::RoomInfo& r) { return r.id == id; });
}

Msg* room_line(App& app, const std::string& id) {
    return first_where(app.room_msgs, [&](const Msg& m) { return m.id == id; });
}

void reload(App& app, net::Rest::Kind op) { app.net.rest(net::Rest{std::move(op)}); }

// Empty text counts as blank too, since the search then finds nothing. A lone line break is blank;
// a space followed by a letter is not.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// The first line from someone else, later than the last read time.
const Msg* first_unread(const std::vector<Msg>& lines, protocol::UtcTime last_read) {
    // Goes in list order and skips own lines, call-log lines and lines whose time cannot be read.
    // With a last read time of 10:00, lines from others at 09:59, 10:00 and 10:01 give the one at
    // 10:01, because an equal time counts as read.
    for (const auto& m : lines) {
        if (m.mine || m.call_log) continue;
        auto t = protocol::parse_rfc3339(m.ts);
        if (t && *t > last_read) return &m;
    }
    return nullptr;
}

void chat_arrived(Scope& s, const std::string& sender, const std::string& message_id, const std::string& message,
                  std::vector<protocol::FileRef> files, const std::optional<protocol::ReplyRef>& reply_to,
                  const std::string& notify_text) {
    App& app = s.app;
    std::erase_if(app.room_typers, [&](const Typer& t) { return t.key == sender; });
    auto [name, role] = app.who(sender);
    // Reads the name before it is moved into the new line below; swapping the two steps would pass
    // on an emptied name.
    app.room_message_arrived(s.ctx, sender, name, notify_text);
    bool mine = sender == s.my_id;
    // No room id comes with these: they belong to the room joined on the live connection.
    app.room_msgs.push_back(Msg::now(message_id, sender, std::move(name), std::move(role), message, std::move(files),
                                     reply_to, mine));
    // Comes after the line is added, and is told whether the line is the user's own.
    app.arrived_below(mine);
}

}  // namespace

// The scope of this reaction keeps the id it was made with; the new one takes effect from the next
// message on.
void react(Scope& s, const M::Connected& m) { s.app.my_id = m.your_id; }

void react(Scope& s, const M::Users& m) { s.app.room_users = m.users; }

void react(Scope& s, const M::UserJoined& m) {
    auto& users = s.app.room_users;
    // A second announcement of someone already present is ignored, so the list holds one entry for
    // each id.
    if (std::none_of(users.begin(), users.end(), [&](const auto& u) { return u.id == m.user.id; }))
        users.push_back(m.user);
}

void react(Scope& s, const M::UserLeft& m) {
    std::erase_if(s.app.room_users, [&](const auto& u) { return u.id == m.id; });
}

void react(Scope& s, const M::RoomJoinSuccess& m) {
    App& app = s.app;
    // Read before the joined room and the view change below, so it tells how things stood before
    // this answer. The room's lists are requested at the end only if it was not readable then.
    const bool asked = app.room_readable(m.room_id);
    app.joined_room = m.room_id;
    if (!room_entry(app, m.room_id)) {
        // A room found by search may not be in the room list yet. Its search hit is copied in so
        // that it has an entry at once, while the reload fetches the full list.
        auto& hits = app.room_hits.second;
        auto hit = std::find_if(hits.begin(), hits.end(), [&](const auto& r) { return r.id == m.room_id; });
        if (hit != hits.end()) app.rooms.push_back(*hit);
        reload(app, net::Rest::Rooms{});
    }
    // Looked up afresh, because the entry may have been added just above. It can still be missing
    // if the search hits did not hold it either.
    if (auto* r = room_entry(app, m.room_id)) {
        r->is_member = true;
        r->unread = false;
    }
    // What is set above holds even for a late answer. If room 8 is being joined and the answer for
    // 5 arrives, 5 is recorded as joined, but the view and the password prompt stay with 8.
    if (app.joining_room && *app.joining_room != m.room_id) return;  // a stale answer
    app.joining_room.reset();
    if (app.password_room == m.room_id) {
        app.password_room.reset();
        app.room_password.clear();
        app.room_password_error.reset();
        app.room_password_busy = false;
    }
    app.view = View::room_of(m.room_id);
    // When the room is being reopened at a wanted place, scrolling is left to the history page
    // that follows.
    if (app.open_after_join != View::room_of(m.room_id)) app.jump_bottom = true;
    if (!asked) app.ask_room_lists(m.room_id);
}

void react(Scope& s, const M::RoomJoinError& m) {
    App& app = s.app;
    // The attempt is cleared on every path, and its old value is kept for the two comparisons
    // below.
    auto was = std::exchange(app.joining_room, std::nullopt);
    // Asked from the password prompt: it stays open and says why.
    if (std::exchange(app.room_password_busy, false) && app.password_room && was == app.password_room)
        app.room_password_error = m.reason;
    else
        app.notice(s.ctx, fmt::format("Could not join room: {}", m.reason), true);
    // Goes home only if the refused room is still the one shown, so a user who has moved elsewhere
    // is not pulled away.
    if (was && app.view == View::room_of(*was)) app.view = View::home();
}

void react(Scope& s, const M::RoomLeft&) {
    App& app = s.app;
    app.joined_room.reset();
    // While another join is under way the lines and the view are left alone, as that join's answer
    // decides what is shown.
    if (app.view.is_room() && !app.joining_room) {
        app.room_msgs.clear();
        app.room_users.clear();
        app.view = View::home();
    }
}

void react(Scope& s, const M::RoomHistory& m) {
    App& app = s.app;
    // A page for a room no longer on screen is dropped; one without a room id is taken as meant
    // for the current view.
    if (m.room_id && app.view != View::room_of(*m.room_id)) return;
    std::vector<Msg> page;
    page.reserve(m.messages.size());
    for (const auto& e : m.messages) page.push_back(Msg::from_chat(e, s.my_id));

    // The page is joined to the held lines only when this room was to be reopened and is still
    // shown. In all other cases it replaces them.
    if (app.open_after_join && app.open_after_join->is_room() && app.view == *app.open_after_join) {
        app.open_after_join.reset();
        auto kept = std::exchange(app.room_msgs, {});
        auto back = merge_history(kept, std::move(page));
        if (!back) {
            app.room_msgs = std::move(kept);
            // This path skips the end of the handler, so the loading state must be ended here too.
            // The unread mark and the anchor for older lines stay as they are.
            app.room_loading = false;
            app.stick_bottom = false;
            if (app.autoscroll || app.at_bottom) app.jump_bottom = true;
            return;
        }
        page = std::move(*back);
    }
    app.room_msgs = std::move(page);
    // Cleared before the search, so no mark remains when the read time is missing or unreadable,
    // or when everything has been read.
    app.unread_line.reset();
    if (m.last_read && app.view.is_room())
        if (auto read = protocol::parse_rfc3339(*m.last_read))
            if (const Msg* line = first_unread(app.room_msgs, *read)) {
                // The id is copied, since the found pointer would not outlive a change to the
                // room's lines.
                app.unread_line = std::pair{app.view, line->id};
                app.unread_line_set = true;
            }
    app.below = {app.view, 0};
    app.room_more = m.has_more;
    app.room_loading = false;
    app.older_anchor.reset();
    app.jump_bottom = true;
    app.stick_bottom = false;
    app.settle_frames = 3;
}

void react(Scope& s, const M::UserChat& m) {
    // Own messages come back from the service too. The echo is reported before the line is added.
    if (m.id == s.my_id) s.app.line_echoed(m.message);
    chat_arrived(s, m.id, m.message_id, m.message, {}, m.reply_to, m.message);
}

void react(Scope& s, const M::UserFile& m) {
    // Only the notification text is replaced when the message is blank; the line itself keeps the
    // message as it came.
    chat_arrived(s, m.id, m.message_id, m.message, m.files, m.reply_to,
                 blank(m.message) ? std::string("Sent an attachment") : m.message);
}

void react(Scope& s, const M::ReactionUpdate& m) {
    if (Msg* line = room_line(s.app, m.message_id)) line->reactions = m.reactions;
}

void react(Scope& s, const M::MessageEdited& m) {
    if (Msg* line = room_line(s.app, m.message_id)) {
        line->text = m.message;
        line->edited = true;
    }
}

void react(Scope& s, const M::MessageDeleted& m) {
    if (Msg* line = room_line(s.app, m.message_id)) {
        line->deleted = true;
        line->text.clear();
        line->files.clear();
    }
}

void react(Scope& s, const M::PinsUpdated& m) {
    App& app = s.app;
    // The set of ids is replaced as a whole. The pinned messages themselves are requested
    // separately, and only while a room is shown.
    app.pinned_ids = {m.pins.begin(), m.pins.end()};
    if (app.view.is_room()) reload(app, net::Rest::RoomPins{app.view.room});
}

void react(Scope& s, const M::RoomActivity& m) {
    App& app = s.app;
    if (auto* r = room_entry(app, m.room_id)) {
        r->unread = true;
        r->last_activity = now_rfc3339();
        app.marked_unread(m.room_id);
    }
    // The entry found above must not be used from here on, because sorting moves it. A room
    // missing from the list still gets its notification, named by its number, such as "Room 12".
    App::sort_rooms(app.rooms);
    notify::message_received(app.room_name(m.room_id), "New message", app.activate_tx);
    s.ctx.request_attention();
}

void react(Scope& s, const M::RoomInvited& m) {
    App& app = s.app;
    reload(app, net::Rest::Rooms{});
    app.notice(s.ctx, fmt::format("{} added you to {}.", m.by, m.name));
    notify::message_received(m.name, "added you to this room", app.activate_tx);
}

void react(Scope& s, const M::Kicked& m) {
    App& app = s.app;
    app.notice(s.ctx, blank(m.reason) ? std::string("You were kicked from the room.") : m.reason, true);
    app.joined_room.reset();
    app.view = View::home();
}

void react(Scope& s, const M::YouWereMuted& m) {
    s.app.notice(s.ctx, m.muted ? fmt::format("{} muted you — you will not see their messages.", m.by)
                                : fmt::format("{} unmuted you.", m.by));
}

void react(Scope& s, const M::RoomRead& m) {
    if (auto* r = room_entry(s.app, m.room_id)) {
        r->unread = false;
        r->is_new = false;
    }
}

void react(Scope& s, const M::RoomsChanged&) { reload(s.app, net::Rest::Rooms{}); }

void react(Scope& s, const M::RoomDeleted& m) {
    App& app = s.app;
    std::erase_if(app.rooms, [&](const auto& r) { return r.id == m.room_id; });
    // Being joined to the room is enough, even if another view is open. For any other room the
    // entry goes without a notice.
    if (app.view == View::room_of(m.room_id) || app.joined_room == m.room_id) {
        app.joined_room.reset();
        app.room_msgs.clear();
        app.view = View::home();
        app.notice(s.ctx, "This room was deleted.", true);
    }
    reload(app, net::Rest::Rooms{});
}

void react(Scope& s, const M::RoomCleared& m) {
    App& app = s.app;
    if (auto* r = room_entry(app, m.room_id)) {
        // The list entry is reset whether or not the room is on screen. Its activity time is
        // emptied before the sort at the end.
        r->unread = false;
        r->last_activity.clear();
    }
    if (app.view == View::room_of(m.room_id)) {
        app.room_msgs.clear();
        app.pinned_ids.clear();
        app.pinned.clear();
        app.room_files.clear();
        app.history_hits.clear();
        app.room_more = false;
        app.room_loading = false;
        app.older_anchor.reset();
        // A reply, an edit, an open action bar or a reaction menu would otherwise still point at a
        // message that has been cleared.
        app.reply_to.reset();
        app.editing.reset();
        app.actions_for.reset();
        app.reaction_menu.reset();
        app.tasks.reset_for(m.room_id);
        reload(app, net::Rest::TaskLists{m.room_id});
        // The wording depends on whether the clearing was started here, so the notice must come
        // before that mark is reset.
        app.notice(s.ctx, app.clearing_room == m.room_id ? "History cleared." : "This room’s history was cleared.");
        app.clearing_room.reset();
    }
    App::sort_rooms(app.rooms);
}

void react(Scope& s, const M::RoomMembersChanged& m) {
    App& app = s.app;
    if (app.view == View::room_of(m.room_id)) reload(app, net::Rest::RoomMembers{m.room_id});
    reload(app, net::Rest::Rooms{});
}

void react(Scope& s, const M::Typing& m) {
    App& app = s.app;
    if (m.from == s.my_id) return;
    // Each signal sets a new end time: one at second 100 shows until 105, and a renewal at 103
    // moves that to 108.
    TimePoint until = s.ctx.now() + k_typing_for;
    if (m.room_id) {
        if (app.view == View::room_of(*m.room_id)) {
            if (Typer* t = first_where(app.room_typers, [&](const Typer& t) { return t.key == m.from; }))
                t->until = until;
            else
                app.room_typers.push_back(Typer{m.from, m.name, until});
        }
    } else {
        // Kept whatever view is open, unlike room typing, and stored by sender, so a renewal
        // replaces the earlier entry.
        app.pm_typers[m.from] = Typer{m.from, m.name, until};
    }
    // Nothing arrives when an indicator runs out, so a repaint is booked for that moment;
    // otherwise it could stay on screen until something else redraws.
    s.ctx.repaint_after(k_typing_for);
}

void react(Scope& s, const M::TaskListPosted& m) {
    App& app = s.app;
    // Lines are held only for the room on screen, so a list posted elsewhere is not added here.
    if (app.view != View::room_of(m.room_id)) return;
    bool mine = m.entry.sender_id == s.my_id;
    app.room_msgs.push_back(Msg::from_chat(m.entry, s.my_id));
    app.arrived_below(mine);
}

}  // namespace tarnwick::app::server
