/*
 * Works out which accounts a change concerns and queues a live message for each, as account and
 * message pairs in the caller's Pushes; nothing is sent here. Unread room marks and call entries
 * are also written to the model on the way. A room's audience is its members plus its owner, while
 * who is inside a room comes from the model's `present` list, which must be current when
 * inside_room reads it. A few functions only build a message or text and leave its delivery to the
 * caller.
 */
#include "news.hpp"

#include <cstdio>

namespace local_service {
namespace {

// The owner belongs to the room even when missing from `members`; members_of follows the same
// rule, and its set keeps an owner who is also a member from being told twice.
bool belongs(const Room& r, int32_t account) {
    return r.members.count(account) > 0 || (r.owner_id && *r.owner_id == account);
}

std::set<int32_t> members_of(const Room& r) {
    std::set<int32_t> out = r.members;
    if (r.owner_id) out.insert(*r.owner_id);
    return out;
}

}  // namespace

void line_posted(Model& m, const Room& r, const std::set<int32_t>& inside, Pushes& out) {
    for (int32_t member : members_of(r)) {
        // Whoever is inside gets neither mark nor message. The others are told of each new line,
        // even if the room was already marked for them.
        if (inside.count(member)) continue;
        m.unread_rooms.insert({member, r.id});
        out.emplace_back(member, json{{"type", "RoomActivity"}, {"room_id", r.id}});
    }
}

void room_opened(Model& m, int32_t room, int32_t account, Pushes& out) {
    // Told even when nothing was unread here: another client of the account
    // may still show the mark it had before this one opened the room.
    m.unread_rooms.erase({account, room});
    out.emplace_back(account, json{{"type", "RoomRead"}, {"room_id", room}});
}

bool room_unread(const Model& m, int32_t room, int32_t account) { return m.unread_rooms.count({account, room}) > 0; }

// An account with several connections in the room appears once.
std::set<int32_t> inside_room(const Model& m, int32_t room) {
    std::set<int32_t> out;
    for (auto [account, in] : m.present)
        if (in == room) out.insert(account);
    return out;
}

// Contacts count in both directions and whatever their status, so pending requests are included.
// Sharing several rooms, or a room and a contact, still gives one entry.
std::set<int32_t> presence_watchers(const Model& m, int32_t account) {
    std::set<int32_t> out;
    for (const auto& k : m.contacts) {
        if (k.from == account) out.insert(k.to);
        if (k.to == account) out.insert(k.from);
    }
    for (const auto& r : m.rooms)
        if (belongs(r, account)) out.merge(members_of(r));
    // The account's own rooms list it as well, and it needs no news of its own presence.
    out.erase(account);
    return out;
}

void presence_changed(const Model& m, int32_t account, bool online, Pushes& out) {
    for (int32_t watcher : presence_watchers(m, account))
        out.emplace_back(watcher, json{{"type", "ContactPresence"}, {"user_id", account}, {"online", online}});
}

// Counts come from pm_unread, while the text and time shown come from the messages themselves. If
// no matching message is left, the count is still reported, with both of these empty. Partners
// whose account is gone are left out.
json unread_private_summary(const Model& m, int32_t reader) {
    json items = json::array();
    for (const auto& [who, count] : m.pm_unread) {
        if (who.first != reader || count <= 0) continue;
        const Account* partner = m.account(who.second);
        if (!partner) continue;
        const PrivateMessage* last = nullptr;
        // Call entries carry a msg_type and are passed over. Stamps have whole seconds, so on a
        // tie `<=` lets the later stored message win: of two sent at 10:00:05, the second is
        // shown.
        for (const auto& p : m.private_messages)
            if (p.from == who.second && p.to == reader && p.msg_type.empty() && (!last || last->ts <= p.ts)) last = &p;
        items.push_back(json{{"sender_id", chat_id(partner->id)},
                             {"sender_name", partner->name},
                             {"sender_role", partner->role},
                             {"unread_count", count},
                             {"last_message", last ? last->message : ""},
                             {"last_ts", last ? last->ts : ""}});
    }
    return json{{"type", "UnreadPrivateNotifications"}, {"unread", items}};
}

// Sends the full list, not the difference, so a reader whose last count fell to zero gets an empty
// list.
void unread_private_changed(const Model& m, int32_t reader, Pushes& out) {
    out.emplace_back(reader, unread_private_summary(m, reader));
}

json profile_changed(const Account& a, bool name, bool photo) {
    json msg{{"type", "UserProfileChanged"}, {"id", chat_id(a.id)}};
    if (name) msg["name"] = a.name;
    if (photo && a.photo_url) msg["photo_url"] = *a.photo_url;
    return msg;
}

void contacts_changed(int32_t account, Pushes& out) { out.emplace_back(account, json{{"type", "ContactsChanged"}}); }

void task_notice(const Model&, int32_t room, int32_t actor, std::optional<int32_t> holder, const std::string& body,
                 Pushes& out) {
    // Nobody is told of what they did themselves, and an unassigned task has nobody to tell.
    if (!holder || *holder == actor) return;
    out.emplace_back(*holder, json{{"type", "TaskNotice"}, {"room_id", room}, {"body", body}});
}

// Adds the call to the conversation as a private message from the caller, so it is stored and
// shaped like one. It leaves pm_unread alone: a call does not raise the unread count.
void call_logged(Model& m, int32_t caller, int32_t callee, const std::string& text, Pushes& out) {
    PrivateMessage line;
    line.id = m.next_message_id("c-");
    line.ts = now_rfc3339();
    line.from = caller;
    line.to = callee;
    line.message = text;
    line.msg_type = "call";
    m.private_messages.push_back(line);
    const json logged{{"type", "CallLogged"}, {"entry", pm_entry_json(m, m.private_messages.back())}};
    out.emplace_back(caller, logged);
    // Both sides get the same entry; the check stops an account on both ends from getting it
    // twice.
    if (callee != caller) out.emplace_back(callee, logged);
}

// Fractions of a second are dropped. Hours show only from 3600 seconds on: 65 seconds end in
// "1:05", 3725 seconds in "1:02:05".
std::string call_length_text(std::chrono::steady_clock::duration length) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
    char buf[32];
    if (seconds >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return std::string("Call \xC2\xB7 ") + buf;
}

}  // namespace local_service
