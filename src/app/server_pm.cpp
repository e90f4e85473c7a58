// Reactions to the server messages of private conversations: incoming and
// confirmed messages, their changes, history pages, unread summaries, the
// recent conversations, read marks, call-log lines and refused sends.
#include <algorithm>

#include "app/lists.hpp"
#include "app/server_reactions.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app::server {

namespace {

// Uses find rather than the index operator, so asking about an unknown peer does not create an
// empty conversation. The ids must match exactly here, and the result lasts only until that list
// changes.
Msg* pm_line(App& app, const std::string& peer, const std::string& id) {
    auto list = app.pm_msgs.find(peer);
    if (list == app.pm_msgs.end()) return nullptr;
    auto it = std::find_if(list->second.begin(), list->second.end(), [&](const Msg& m) { return m.id == id; });
    return it == list->second.end() ? nullptr : &*it;
}

// Own lines sent to `peer` that the service has not confirmed yet. A page
// asked for before they went up cannot hold them, and they must not vanish
// from the list until their confirmation comes.
std::vector<Msg> waiting_lines(App& app, const std::string& peer, const std::vector<Msg>& page) {
    std::vector<Msg> out;
    auto list = app.pm_msgs.find(peer);
    if (list == app.pm_msgs.end()) return out;
    for (const auto& sent : app.unconfirmed) {
        // Unconfirmed sends of every view share one list; those with no private id or for another
        // conversation are passed over.
        if (sent.pm_id.empty() || sent.view != View::pm_of(peer)) continue;
        auto in = [&](const Msg& m) { return protocol::same_line_id(m.id, sent.pm_id); };
        // The page's own copy wins; without this test a line the service already returned would
        // show twice.
        if (std::any_of(page.begin(), page.end(), in)) continue;
        // Lines are copied, so the held list stays whole until the caller replaces it. An entry
        // whose line is no longer held adds nothing.
        auto it = std::find_if(list->second.begin(), list->second.end(), in);
        if (it != list->second.end()) out.push_back(*it);
    }
    return out;
}

}  // namespace

void react(Scope& s, const M::PrivateMessageEdited& m) {
    if (Msg* line = pm_line(s.app, m.peer_id, m.message_id)) {
        line->text = m.message;
        line->edited = true;
    }
}

void react(Scope& s, const M::PrivateMessageDeleted& m) {
    // The line keeps its place in the list and is only marked, with its text and files emptied. A
    // message that is not loaded is ignored.
    if (Msg* line = pm_line(s.app, m.peer_id, m.message_id)) {
        line->deleted = true;
        line->text.clear();
        line->files.clear();
    }
}

void react(Scope& s, const M::CallLogged& m) {
    App& app = s.app;
    // The peer is whichever side is not the user: with own id 7, a call from 7 to 9 and one from 9
    // to 7 both belong to conversation 9.
    const std::string peer = m.entry.sender_id == s.my_id ? m.entry.recipient_id : m.entry.sender_id;
    Msg line = Msg::from_pm(m.entry, s.my_id);
    Contact& entry = app.contact_mut(peer);
    // Read before the line is moved into the list below. The contact's preview and time change
    // even when the conversation is not open.
    entry.preview = line.text;
    entry.last_ts = now_rfc3339();
    if (!app.pm_open.count(peer)) return;
    app.pm_msgs[peer].push_back(std::move(line));
    app.jump_bottom = true;
}

void react(Scope& s, const M::UserPrivateMessage& m) {
    // A message ends its sender's typing indicator at once instead of leaving it to run out.
    s.app.pm_typers.erase(m.from);
    s.app.incoming_pm(m.from, m.id, m.message, {}, m.ts, m.reply_to, s.ctx);
}

void react(Scope& s, const M::UserPrivateFile& m) {
    s.app.pm_typers.erase(m.from);
    s.app.incoming_pm(m.from, m.id, m.message, m.files, m.ts, m.reply_to, s.ctx);
}

void react(Scope& s, const M::PrivateReactionUpdate& m) {
    if (Msg* line = pm_line(s.app, m.peer_id, m.message_id)) line->reactions = m.reactions;
}

void react(Scope& s, const M::PrivateHistory& m) {
    App& app = s.app;
    const std::string& peer = m.peer_id;
    // Cleared before anything else, because the handler can return early further down and both
    // ways out must end the loading state.
    app.pm_loading.erase(peer);
    std::vector<Msg> page;
    page.reserve(m.messages.size());
    for (const auto& e : m.messages) page.push_back(Msg::from_pm(e, s.my_id));
    // The answer settles both directions: it can lift a block set earlier by a refused send as
    // well as set one.
    if (m.can_send)
        app.no_dm.erase(peer);
    else
        app.no_dm.insert(peer);

    const View here = View::pm_of(peer);
    // The page is merged with the held lines only when this conversation was asked to be reopened
    // and is still on screen; otherwise it replaces them.
    if (app.open_after_join == here && app.view == here) {
        app.open_after_join.reset();
        auto kept = std::move(app.pm_msgs[peer]);
        auto back = merge_history(kept, std::move(page));
        // No merged result means the held lines go back and the page is dropped. The early return
        // also leaves the has-more flag and the count of lines below as they were.
        if (!back) {
            app.pm_msgs[peer] = std::move(kept);
            if (app.autoscroll || app.at_bottom) app.jump_bottom = true;
            return;
        }
        page = std::move(*back);
    }
    // Must run before the list is replaced, since it reads the waiting lines from the old one. A
    // page of three lines plus one unconfirmed send it lacks gives a list of four.
    for (auto& line : waiting_lines(app, peer, page)) page.push_back(std::move(line));
    app.pm_more[peer] = m.has_more;
    const bool open = app.view == here;
    if (open) {
        app.stick_bottom = false;
        app.settle_frames = 3;
    }
    app.pm_msgs[peer] = std::move(page);
    app.jump_bottom = true;
    // Placing needs the new lines, so it comes after the list is replaced, and only for the
    // conversation on screen.
    if (open) {
        app.below = {app.view, 0};
        app.place_pm_line(peer);
    }
}

void react(Scope& s, const M::UnreadPrivateNotifications& m) {
    App& app = s.app;
    for (const auto& item : m.unread) {
        Contact& entry = app.contact_mut(item.sender_id);
        entry.name = item.sender_name;
        entry.subtitle = item.sender_role;
        entry.unread = item.unread_count;
        // The test is strict: a summary with the same time as the held one changes neither the
        // time nor a preview that is already filled. Name, role and unread count are taken either
        // way.
        bool newer = item.last_ts > entry.last_ts;
        if (newer || entry.preview.empty()) entry.preview = item.last_message;
        if (newer) entry.last_ts = item.last_ts;
    }
    app.reconcile_open_pm();
    // Sorting moves the entries, so it waits until the loop is done with its references to them.
    App::sort_contacts(app.contacts);
}

void react(Scope& s, const M::RecentConversations& m) { s.app.merge_conversations(m.conversations); }

void react(Scope& s, const M::PrivateMessageSent& m) {
    App& app = s.app;
    app.line_confirmed(m.id);
    // Built from the message rather than from a line, because no line exists here when the
    // conversation is not open.
    std::string preview = App::preview_of(m.message, m.files);
    if (app.pm_open.count(m.to)) {
        auto& list = app.pm_msgs[m.to];
        // The local copy made when sending carries the same id: no second line.
        bool held = std::any_of(list.begin(), list.end(), [&](const Msg& line) { return protocol::same_line_id(line.id, m.id); });
        // A local copy of a message with files takes the service's id.
        if (!held) {
            // Tried only after the search by id has failed. Once the copy has the service's id,
            // later edits, deletions and reactions, which look for an exact id, can find it.
            if (Msg* copy = own_line_with_files(list, m.files); copy && copy->id.starts_with("d-")) {
                copy->id = m.id;
                held = true;
            }
        }
        // Neither search found a local copy, so the line is built from the confirmation itself.
        // Name and role stay empty while the account is not loaded.
        if (!held) {
            std::string name = app.me ? app.me->name : std::string();
            std::string role = app.me && app.me->role ? *app.me->role : std::string();
            Msg line = Msg::now(m.id, s.my_id, std::move(name), std::move(role), m.message, m.files, m.reply_to, true);
            // The full time, the day and the clock text are replaced together so that they agree.
            // With an empty service time all three keep the values made locally.
            if (!m.ts.empty()) {
                line.ts = m.ts;
                auto [day, time] = day_and_time(m.ts);
                line.day = std::move(day);
                line.time = std::move(time);
            }
            list.push_back(std::move(line));
            if (app.view == View::pm_of(m.to)) app.jump_bottom = true;
        }
    }
    Contact& entry = app.contact_mut(m.to);
    entry.preview = std::move(preview);
    entry.last_ts = m.ts.empty() ? now_rfc3339() : m.ts;
    App::sort_contacts(app.contacts);
}

void react(Scope& s, const M::PrivateRead& m) {
    auto& list = s.app.contacts;
    auto it = std::find_if(list.begin(), list.end(), [&](const Contact& c) { return c.peer_id == m.peer_id; });
    // Only the count is reset; a peer who is not among the contacts is ignored.
    if (it != list.end()) it->unread = 0;
}

void react(Scope& s, const M::SendRejected& m) {
    App& app = s.app;
    // Done first because every refusal needs it, whatever the reason, and the branches below
    // return.
    app.line_refused();
    if (m.reason == "rate_limited") return app.notice(s.ctx, "Sending too fast — message was not sent.", true);
    if (m.reason == "not_a_contact") {
        // Sending is blocked at once for the open conversation, then its history is requested,
        // whose can_send value confirms or lifts the block. Outside a private conversation only
        // the notice appears.
        if (app.view.is_pm()) {
            app.no_dm.insert(app.view.peer);
            app.net.ws(protocol::ClientMessage{protocol::ClientMessage::GetPrivateHistory{app.view.peer}});
        }
        return app.notice(s.ctx, "You can message people in your contacts, or who share a private room with you.",
                          true);
    }
    app.notice(s.ctx, "Message was not sent.", true);
}

}  // namespace tarnwick::app::server
