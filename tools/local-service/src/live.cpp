// Client messages and the service's answers, as a table keyed by "type".
#include "live.hpp"

#include "client_input.hpp"
#include "file_access.hpp"
#include "history_bound.hpp"
#include "news.hpp"
#include "private_lines.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace local_service {
namespace {

// Handles one client frame at a time: client_frame parses it, finds the handler for its "type" in
// a table, and the handler changes the Model and answers through the Hub. The Hub's connections
// carry the live state, namely whether each has joined and which room it is in, and broadcasts
// pick their receivers from that. An account may hold several connections, so arrivals and
// departures are announced per account, not per connection. Handlers therefore compare the state
// before and after a change, and the order of those steps matters.
constexpr size_t history_page = 50;

using Handler = std::function<void(Model&, Hub&, LiveConn&, const json&)>;

std::string trimmed(const std::string& s) {
    // Both searches fail together on a blank text, so testing b is enough. For "  hi " b is 2 and
    // e is 3, which gives a length of 2.
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A missing field and one that is not a string both give none, so callers treat {"to": 5} as if
// "to" had not been sent.
std::optional<std::string> opt_text(const json& msg, const char* key) {
    auto it = msg.find(key);
    if (it == msg.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

json users_present(Model& m, Hub& hub) {
    std::set<int32_t> seen;
    json users = json::array();
    // The joined test comes before the insert, so a connection that has not joined does not use up
    // its account's single entry in the list.
    for (auto& [id, c] : hub.conns)
        if (c->joined && seen.insert(c->account).second)
            if (const Account* a = m.account(c->account)) users.push_back(user_data_json(*a));
    return users;
}

// A connection outside any room has an empty optional, which equals no room number. The except id
// leaves one connection out of the search.
bool in_room(const Hub& hub, int32_t room, int32_t account, uint64_t except = 0) {
    for (auto& [id, c] : hub.conns)
        if (c->room == room && c->account == account && id != except) return true;
    return false;
}

json users_in_room(Model& m, Hub& hub, int32_t room) {
    std::set<int32_t> seen;
    json users = json::array();
    for (auto& [id, c] : hub.conns)
        if (c->room == room && seen.insert(c->account).second)
            if (const Account* a = m.account(c->account)) users.push_back(user_data_json(*a));
    return users;
}

// The connection is out of its room; the room hears of it when the account
// has no other connection there.
void leave_current_room(Hub& hub, LiveConn& c) {
    if (!c.room) return;
    // The number is copied because the reset clears it. The reset must come before the search and
    // the broadcast, so that this connection neither counts as still being in the room nor
    // receives its own UserLeft.
    const int32_t room = *c.room;
    c.room.reset();
    if (!in_room(hub, room, c.account)) hub.to_room(room, json{{"type", "UserLeft"}, {"id", chat_id(c.account)}});
}

// A new line of the room: the members who are not in it mark it unread.
void tell_absent_members(Model& m, Hub& hub, const Room& r) {
    std::set<int32_t> inside;
    for (auto& [id, c] : hub.conns)
        if (c->room == r.id) inside.insert(c->account);
    Pushes out;
    // line_posted fills the list from the model and the set of accounts inside; nothing is sent
    // until deliver.
    line_posted(m, r, inside, out);
    hub.deliver(out);
}

void tell_unread_summary(const Model& m, Hub& hub, int32_t reader) {
    Pushes out;
    unread_private_changed(m, reader, out);
    hub.deliver(out);
}

int32_t unread_from(const Model& m, int32_t reader, int32_t partner) {
    // The key is reader first, then partner. Looking it up with find keeps the model unchanged,
    // and a missing entry means nothing is unread.
    auto it = m.pm_unread.find({reader, partner});
    return it == m.pm_unread.end() ? 0 : it->second;
}

// The account's private conversations, newest first: partner, last line.
json recent_conversations(const Model& m, int32_t account) {
    // The pointers lead into m.private_messages, so that list must not change while this function
    // runs.
    std::map<int32_t, const PrivateMessage*> last;
    for (const auto& pm : m.private_messages) {
        if (pm.from != account && pm.to != account) continue;
        const int32_t other = pm.from == account ? pm.to : pm.from;
        auto& kept = last[other];
        // A new partner starts with a null pointer, which the first message fills. With equal
        // times the later entry in the list wins, because the comparison is <=.
        if (!kept || kept->ts <= pm.ts) kept = &pm;
    }
    std::vector<std::pair<int32_t, const PrivateMessage*>> order(last.begin(), last.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second->ts > b.second->ts; });
    json out = json::array();
    for (const auto& [other, pm] : order) {
        const Account* a = m.account(other);
        if (!a) continue;
        json j{{"peer_id", chat_id(other)}, {"peer_name", a->name},     {"peer_role", a->role},
               {"last_message", pm->message}, {"last_ts", pm->ts}, {"unread_count", unread_from(m, account, other)}};
        // The peer_photo field is absent, not null, when the account has no photo.
        if (a->photo_url) j["peer_photo"] = *a->photo_url;
        out.push_back(j);
    }
    return out;
}

void on_join(Model& m, Hub& hub, LiveConn& c, const json&) {
    // The display name comes from the account; the client's copy is not trusted.
    bool was_present = hub.present(c.account, c.id);
    // Must be read before joined is set below. A repeated Join gets a fresh Users list but neither
    // RecentConversations nor a second UserJoined broadcast.
    bool first_join = !c.joined;
    c.joined = true;
    // The insert succeeds only when the account was not yet in the online set, so a second device
    // joining does not announce presence again.
    const bool came_online = m.online.insert(c.account).second;
    // Sent after joined is set, so the list includes the newcomer's own account.
    hub.send(c, json{{"type", "Users"}, {"users", users_present(m, hub)}});
    if (first_join)
        hub.send(c, json{{"type", "RecentConversations"}, {"conversations", recent_conversations(m, c.account)}});
    if (first_join && !was_present)
        if (const Account* a = m.account(c.account))
            hub.to_joined(json{{"type", "UserJoined"}, {"user", user_data_json(*a)}}, c.id);
    if (came_online) {
        Pushes out;
        presence_changed(m, c.account, true, out);
        hub.deliver(out);
    }
}

void on_ping(Model&, Hub& hub, LiveConn& c, const json&) { hub.send(c, json{{"type", "Pong"}}); }

json history_of(const Model& m, const Room& r) {
    json lines = json::array();
    size_t from = r.lines.size() > history_page ? r.lines.size() - history_page : 0;
    for (size_t i = from; i < r.lines.size(); ++i) lines.push_back(chat_entry_json(m, r, r.lines[i]));
    return json{{"type", "RoomHistory"}, {"room_id", r.id}, {"messages", lines}, {"has_more", from > 0}};
}

// Why this connection's account may not enter the room, or none. A room
// with a password asks it of everyone not yet a member, public or private.
std::optional<std::string> join_refusal(Model& m, Room& r, const LiveConn& c, const json& password) {
    // Members and the owner pass before the password is looked at, so setting a password does not
    // shut out those already in.
    if (r.members.count(c.account) || r.owner_id == c.account) return std::nullopt;
    if (!r.password) return r.is_private ? std::optional<std::string>("This room is invite-only.") : std::nullopt;
    // An empty or non-text password is turned away before the guard is consulted, so it is not
    // noted as a wrong try.
    if (!password.is_string() || password.get<std::string>().empty()) return "This room needs a password.";
    // The guard is keyed by room and client address, for example "room:7", so wrong tries at one
    // room are noted apart from those at another.
    const std::string what = "room:" + std::to_string(r.id);
    // The wait is tested before the password is verified, so during a wait even the right password
    // gets the waiting text and reveals nothing.
    if (auto wait = password_wait(m.password_guard, what, c.address)) return password_wait_text(*wait);
    if (!verify_password(*r.password, password.get<std::string>())) {
        note_wrong_password(m.password_guard, what, c.address);
        return "Wrong password.";
    }
    note_right_password(m.password_guard, what, c.address);
    return std::nullopt;
}

void on_join_room(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    auto id = msg.find("room_id");
    // The range is checked on the 64-bit value before it is narrowed. Without that, 4294967297
    // would typically become 1 and open room 1.
    bool readable = id != msg.end() && id->is_number_integer() && id->get<int64_t>() >= INT32_MIN &&
                    id->get<int64_t>() <= INT32_MAX;
    Room* r = readable ? m.room(static_cast<int32_t>(id->get<int64_t>())) : nullptr;
    if (!r) return hub.send(c, json{{"type", "RoomJoinError"}, {"reason", "That room does not exist."}});
    // Tested before join_refusal, so neither membership, ownership nor the right password lets a
    // kicked account back in.
    if (m.kicked.count({r->id, c.account}))
        return hub.send(c, json{{"type", "RoomJoinError"}, {"reason", "You were removed from this room for a day."}});
    json password = msg.contains("password") ? msg["password"] : json(nullptr);
    if (auto why = join_refusal(m, *r, c, password))
        return hub.send(c, json{{"type", "RoomJoinError"}, {"reason", *why}});
    // Membership is recorded before the announcements; the insert's result says whether the member
    // list really grew and is used at the end.
    const bool new_member = r->members.insert(c.account).second;
    // Moving to another room leaves the old one first. Joining the current room again skips this,
    // so the room sees no false departure.
    if (c.room != r->id) leave_current_room(hub, c);
    // Must be worked out before c.room is set, or this connection would find itself and nobody
    // would count as arriving. Joining the same room again, or from a second device, gives false
    // and sends no UserJoined.
    const bool arrives = !in_room(hub, r->id, c.account);
    c.room = r->id;
    hub.send(c, json{{"type", "RoomJoinSuccess"}, {"room_id", r->id}, {"is_private", r->is_private}});
    // A history prepared for this room replaces the built one once: its text is moved out to this
    // connection and the entry erased, so the next join gets the real lines.
    if (auto scripted = m.next_history.find(r->id); scripted != m.next_history.end()) {
        c.send(std::move(scripted->second));
        m.next_history.erase(scripted);
    } else {
        hub.send(c, history_of(m, *r));
    }
    // c.room is already set, so the list includes the newcomer.
    hub.send(c, json{{"type", "Users"}, {"users", users_in_room(m, hub, r->id)}});
    if (arrives)
        if (const Account* a = m.account(c.account))
            for (auto& [id, other] : hub.conns)
                if (other->room == r->id && id != c.id)
                    hub.send(*other, json{{"type", "UserJoined"}, {"user", user_data_json(*a)}});
    // Entering a public room makes a member of it; the members, the newcomer
    // too, may hold a member list read before it.
    if (new_member)
        for (int32_t member : r->members)
            hub.to_account(member, json{{"type", "RoomMembersChanged"}, {"room_id", r->id}});
    // Opening the room may change what the account has unread; room_opened collects the resulting
    // pushes and they go out last.
    Pushes read;
    room_opened(m, r->id, c.account, read);
    hub.deliver(read);
}

void on_leave_room(Model&, Hub& hub, LiveConn& c, const json&) {
    if (!c.room) return;
    leave_current_room(hub, c);
    hub.send(c, json{{"type", "RoomLeft"}});
}

void on_chat(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    // A missing or non-text message becomes empty here and is dropped without an answer, as is one
    // of blanks only.
    std::string text = trimmed(opt_text(msg, "message").value_or(""));
    if (text.empty()) return;
    Room* r = c.room ? m.room(*c.room) : nullptr;
    if (!r) return hub.send(c, json{{"type", "SendRejected"}, {"reason", "not_in_room"}});
    // The line is a local object and the room stores a copy, so its fields stay usable below even
    // if keep_history_bound changes the stored lines.
    RoomLine line{m.next_message_id("m-"), now_rfc3339(), c.account, text, opt_text(msg, "reply_to")};
    r->lines.push_back(line);
    keep_history_bound(m, *r);
    json out{{"type", "UserChat"}, {"id", chat_id(c.account)}, {"message_id", line.id}, {"message", text}};
    if (line.reply_to) {
        json ref = reply_ref_json(m, *r, *line.reply_to);
        // When the line replied to gives no reference, the message still goes out, just without
        // reply_to.
        if (!ref.is_null()) out["reply_to"] = ref;
    }
    // The sender's connections in the room get this too, and it is how they learn the message id.
    hub.to_room(r->id, out);
    tell_absent_members(m, hub, *r);
}

void on_private_chat(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    std::string text = trimmed(opt_text(msg, "message").value_or(""));
    std::string to_id = opt_text(msg, "to").value_or("");
    auto to = account_of_chat_id(to_id);
    if (text.empty()) return;
    // An id that does not parse and one that names no account get the same answer.
    if (!to || !m.account(*to)) return hub.send(c, json{{"type", "SendRejected"}, {"reason", "unknown_user"}});
    PrivateMessage pm{private_message_id(m, opt_text(msg, "id")), now_rfc3339(), c.account, *to, text,
                      conversation_reply(m, opt_text(msg, "reply_to"), c.account, *to)};
    json ref = reply_ref_json(m, pm);
    m.private_messages.push_back(pm);
    json sent{{"type", "PrivateMessageSent"}, {"to", to_id},        {"id", pm.id},
              {"message", text},              {"files", json::array()}, {"ts", pm.ts}};
    json incoming{{"type", "UserPrivateMessage"}, {"from", chat_id(c.account)}, {"id", pm.id},
                  {"message", text},               {"ts", pm.ts}};
    if (!ref.is_null()) sent["reply_to"] = incoming["reply_to"] = ref;
    // Goes to every connection of the sender, so their other devices show the message as well.
    hub.to_account(c.account, sent);
    // A message to oneself ends with the sent notice: it adds no unread count and is not delivered
    // a second time as incoming.
    if (*to != c.account) {
        // The key is receiver first, then sender, as unread_from reads it. A first message creates
        // the entry at 0 and raises it to 1. This must precede the summary, which is worked out
        // from the model.
        m.pm_unread[{*to, c.account}] += 1;
        hub.to_account(*to, incoming);
        tell_unread_summary(m, hub, *to);
    }
}

// A typing notice goes to the partner, or to the others in the sender's room;
// the name comes from the account, not from the client.
void on_typing(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    const Account* me = m.account(c.account);
    if (!me) return;
    json out{{"type", "Typing"}, {"from", chat_id(c.account)}, {"name", me->name}};
    if (auto to = opt_text(msg, "to")) {
        auto peer = account_of_chat_id(*to);
        if (peer && *peer != c.account && m.account(*peer)) hub.to_account(*peer, out);
        // A "to" text settles the audience: even when it names nobody, or the sender, the notice
        // does not fall through to the room.
        return;
    }
    if (!c.room) return;
    out["room_id"] = *c.room;
    // Turned into text once and shared by all receivers. The loop skips the sender's whole
    // account, so their other devices do not show them typing.
    const std::string frame = json_text(out);
    for (auto& [id, other] : hub.conns)
        if (other->room == c.room && other->account != c.account) other->send(frame);
}

void on_file_message(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    Room* r = c.room ? m.room(*c.room) : nullptr;
    if (!r) return hub.send(c, json{{"type", "SendRejected"}, {"reason", "not_in_room"}});
    auto files = own_files(m, msg, c.account);
    // Files are what make this message, so without any it is dropped silently. The text beside
    // them may be empty, unlike in on_chat.
    if (files.empty()) return;
    RoomLine line{m.next_message_id("m-"), now_rfc3339(), c.account, trimmed(opt_text(msg, "message").value_or("")),
                  opt_text(msg, "reply_to")};
    r->lines.push_back(line);
    // Stored under the line's id before the broadcast is built, because files_json looks the files
    // up by that id.
    m.message_files[line.id] = files;
    keep_history_bound(m, *r);
    json out{{"type", "UserFile"}, {"id", chat_id(c.account)}, {"message_id", line.id},
             {"files", files_json(m, line.id)}, {"message", line.message}};
    if (line.reply_to) {
        json ref = reply_ref_json(m, *r, *line.reply_to);
        if (!ref.is_null()) out["reply_to"] = ref;
    }
    hub.to_room(r->id, out);
    tell_absent_members(m, hub, *r);
}

void on_private_file(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    std::string to_id = opt_text(msg, "to").value_or("");
    auto to = account_of_chat_id(to_id);
    if (!to || !m.account(*to)) return hub.send(c, json{{"type", "SendRejected"}, {"reason", "unknown_user"}});
    auto files = own_files(m, msg, c.account);
    // The partner is checked first, so an unknown partner is reported even when no files are
    // given.
    if (files.empty()) return;
    PrivateMessage pm{private_message_id(m, opt_text(msg, "id")), now_rfc3339(), c.account, *to,
                      trimmed(opt_text(msg, "message").value_or("")),
                      conversation_reply(m, opt_text(msg, "reply_to"), c.account, *to)};
    m.private_messages.push_back(pm);
    // Must come before files_json below, which reads the files back by message id.
    m.message_files[pm.id] = files;
    json refs = files_json(m, pm.id);
    json sent{{"type", "PrivateMessageSent"}, {"to", to_id}, {"id", pm.id}, {"message", pm.message}, {"files", refs}, {"ts", pm.ts}};
    json incoming{{"type", "UserPrivateFile"}, {"from", chat_id(c.account)}, {"id", pm.id}, {"files", refs},
                  {"message", pm.message}, {"ts", pm.ts}};
    json ref = reply_ref_json(m, pm);
    if (!ref.is_null()) sent["reply_to"] = incoming["reply_to"] = ref;
    hub.to_account(c.account, sent);
    // As with private text, files sent to oneself are neither counted as unread nor delivered as
    // incoming.
    if (*to != c.account) {
        m.pm_unread[{*to, c.account}] += 1;
        hub.to_account(*to, incoming);
        tell_unread_summary(m, hub, *to);
    }
}

json rejected(const char* reason) { return json{{"type", "SendRejected"}, {"reason", reason}}; }

// The line with this id in the room, or none.
RoomLine* line_in(Room& r, const std::string& id) {
    for (auto& l : r.lines)
        if (l.id == id) return &l;
    return nullptr;
}

void on_edit_message(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    std::string text = trimmed(opt_text(msg, "message").value_or(""));
    if (text.empty()) return;
    Room* r = c.room ? m.room(*c.room) : nullptr;
    if (!r) return hub.send(c, rejected("not_in_room"));
    RoomLine* line = line_in(*r, opt_text(msg, "message_id").value_or(""));
    // Only the sender may reword a line, owners included.
    if (!line || line->sender != c.account) return;
    // Changes the stored line in place, so a history read later shows the new text and the edited
    // mark.
    line->message = text;
    line->edited = true;
    hub.to_room(r->id, json{{"type", "MessageEdited"}, {"message_id", line->id}, {"message", text}});
}

void on_delete_message(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    Room* r = c.room ? m.room(*c.room) : nullptr;
    if (!r) return hub.send(c, rejected("not_in_room"));
    RoomLine* line = line_in(*r, opt_text(msg, "message_id").value_or(""));
    bool owner = r->owner_id && *r->owner_id == c.account;
    // Unlike editing, deleting is open to the room's owner as well as to the sender. A refused or
    // unknown id gets no answer.
    if (!line || (line->sender != c.account && !owner)) return;
    // Copied because line points into the list that the next step erases from; the id is still
    // needed for the pins, the clean-up and the broadcast.
    std::string id = line->id;
    std::erase_if(r->lines, [&](const RoomLine& l) { return l.id == id; });
    std::erase(r->pins, id);
    forget_message(m, id);
    hub.to_room(r->id, json{{"type", "MessageDeleted"}, {"message_id", id}});
}

// The service toggles a pin and tells the room the new list.
void on_pin(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    Room* r = c.room ? m.room(*c.room) : nullptr;
    if (!r) return hub.send(c, rejected("not_in_room"));
    RoomLine* line = line_in(*r, opt_text(msg, "message_id").value_or(""));
    if (!line) return;
    // The list keeps the order of pinning. With pins a, b, c, toggling b leaves a, c, and toggling
    // it again gives a, c, b.
    auto at = std::find(r->pins.begin(), r->pins.end(), line->id);
    if (at != r->pins.end()) r->pins.erase(at);
    else r->pins.push_back(line->id);
    hub.to_room(r->id, json{{"type", "PinsUpdated"}, {"pins", r->pins}});
}

void on_reaction(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    std::string emoji = opt_text(msg, "emoji").value_or("");
    if (emoji.empty()) return;
    Room* r = c.room ? m.room(*c.room) : nullptr;
    if (!r) return hub.send(c, rejected("not_in_room"));
    RoomLine* line = line_in(*r, opt_text(msg, "message_id").value_or(""));
    if (!line) return;
    toggle_reaction(m, line->id, emoji, c.account);
    // Carries the full set of reactions after the toggle, not the change, so clients can replace
    // what they hold.
    hub.to_room(r->id, json{{"type", "ReactionUpdate"}, {"message_id", line->id},
                            {"reactions", reactions_json(m, line->id)}});
}

// The account that `to` names, when it is one.
std::optional<int32_t> partner(const Model& m, const json& msg) {
    auto to = account_of_chat_id(opt_text(msg, "to").value_or(""));
    if (!to || !m.account(*to)) return std::nullopt;
    return to;
}

// The private message with this id between the two accounts, either way, or none.
PrivateMessage* private_between(Model& m, const std::string& id, int32_t one, int32_t other) {
    // The qualified name reaches the const lookup declared outside this unnamed namespace; an
    // unqualified call could find this function instead. Casting const away is sound because the
    // caller's model is not const.
    return const_cast<PrivateMessage*>(local_service::private_between(std::as_const(m), id, one, other));
}

// Each side of a conversation hears of the change under the other side's id.
void to_both_sides(Hub& hub, int32_t me, int32_t peer, json msg) {
    // msg is a copy, so the same object can be readdressed for the second side. If 7 changes a
    // message to 9, 7's connections get 9's chat id and 9's get 7's. A conversation with oneself
    // is told once.
    msg["peer_id"] = chat_id(peer);
    hub.to_account(me, msg);
    if (peer == me) return;
    msg["peer_id"] = chat_id(me);
    hub.to_account(peer, msg);
}

void on_edit_private(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    std::string text = trimmed(opt_text(msg, "message").value_or(""));
    if (text.empty()) return;
    auto to = partner(m, msg);
    if (!to) return hub.send(c, rejected("unknown_user"));
    PrivateMessage* pm = private_between(m, opt_text(msg, "message_id").value_or(""), c.account, *to);
    // Only the sender may reword a message, and only one with an empty msg_type; others are left
    // alone without an answer.
    if (!pm || pm->from != c.account || !pm->msg_type.empty()) return;
    pm->message = text;
    pm->edited = true;
    json edited{{"type", "PrivateMessageEdited"}, {"message_id", pm->id}, {"message", text}};
    to_both_sides(hub, c.account, *to, edited);
}

void on_delete_private(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    auto to = partner(m, msg);
    if (!to) return hub.send(c, rejected("unknown_user"));
    PrivateMessage* pm = private_between(m, opt_text(msg, "message_id").value_or(""), c.account, *to);
    if (!pm || pm->from != c.account || !pm->msg_type.empty()) return;
    // The id must be copied first, because pm points at the very entry that is erased next.
    std::string id = pm->id;
    // Matches by address, so exactly the entry found above goes, whatever ids the others carry.
    std::erase_if(m.private_messages, [&](const PrivateMessage& p) { return &p == pm; });
    forget_message(m, id);
    to_both_sides(hub, c.account, *to, json{{"type", "PrivateMessageDeleted"}, {"message_id", id}});
}

void on_private_reaction(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    std::string emoji = opt_text(msg, "emoji").value_or("");
    if (emoji.empty()) return;
    auto to = partner(m, msg);
    if (!to) return hub.send(c, rejected("unknown_user"));
    PrivateMessage* pm = private_between(m, opt_text(msg, "message_id").value_or(""), c.account, *to);
    // Either side may react, and msg_type is not looked at, unlike in editing and deleting.
    if (!pm) return;
    toggle_reaction(m, pm->id, emoji, c.account);
    to_both_sides(hub, c.account, *to, json{{"type", "PrivateReactionUpdate"}, {"message_id", pm->id},
                                            {"reactions", reactions_json(m, pm->id)}});
}

// The latest page of a private conversation, oldest first; older pages come
// over REST. A partner that is no account gets an empty page it cannot write
// to, so the client stops waiting for it.
void on_private_history(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    auto peer_text = opt_text(msg, "peer_id");
    if (!peer_text) return;
    auto peer = account_of_chat_id(*peer_text);
    json lines = json::array();
    bool known = peer && m.account(*peer);
    size_t from = 0;
    if (known) {
        std::vector<const PrivateMessage*> talk;
        // Pointers are gathered in stored order, so the page counts only this conversation's
        // messages. Of 60 messages the last 50 are sent and has_more is true.
        for (const auto& p : m.private_messages)
            if ((p.from == c.account && p.to == *peer) || (p.from == *peer && p.to == c.account)) talk.push_back(&p);
        from = talk.size() > history_page ? talk.size() - history_page : 0;
        for (size_t i = from; i < talk.size(); ++i) lines.push_back(pm_entry_json(m, *talk[i]));
    }
    // The peer id goes back exactly as the client wrote it, so the answer can be matched to the
    // request.
    hub.send(c, json{{"type", "PrivateHistory"}, {"peer_id", *peer_text}, {"messages", lines},
                     {"can_send", known}, {"has_more", from > 0}});
}

// The conversation with the partner is read: no longer unread in summaries,
// and the account's other connections are told.
void on_mark_private_read(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    const std::string peer = opt_text(msg, "peer_id").value_or("");
    auto partner = account_of_chat_id(peer);
    if (!partner) return;
    // Erasing returns 0 when nothing was unread, and then nobody is told. This keeps repeated read
    // notices from causing traffic.
    if (m.pm_unread.erase({c.account, *partner}) == 0) return;
    hub.to_account(c.account, json{{"type", "PrivateRead"}, {"peer_id", peer}});
    tell_unread_summary(m, hub, c.account);
}

// Muting is the client's own filter; the one muted is told who did it.
void on_mute_user(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    auto target = account_of_chat_id(opt_text(msg, "target").value_or(""));
    auto muted = msg.find("muted");
    const Account* me = m.account(c.account);
    // Muting oneself, an unknown target or a "muted" that is not a boolean is ignored. Nothing is
    // stored in the model.
    if (!target || *target == c.account || !m.account(*target) || !me || muted == msg.end() || !muted->is_boolean())
        return;
    hub.to_account(*target, json{{"type", "YouWereMuted"}, {"by", me->name}, {"muted", muted->get<bool>()}});
}

const std::map<std::string, Handler>& handlers() {
    // Built once, on the first call, and shared from then on.
    static const std::map<std::string, Handler> table = [] {
        std::map<std::string, Handler> rows = {
        {"Join", on_join},           {"Ping", on_ping},   {"JoinRoom", on_join_room},
        {"LeaveRoom", on_leave_room}, {"Chat", on_chat}, {"PrivateChat", on_private_chat},
        {"FileMessage", on_file_message}, {"PrivateFile", on_private_file},
        {"EditMessage", on_edit_message}, {"DeleteMessage", on_delete_message}, {"Reaction", on_reaction},
        {"EditPrivateMessage", on_edit_private}, {"DeletePrivateMessage", on_delete_private},
        {"PrivateReaction", on_private_reaction}, {"Typing", on_typing}, {"PinMessage", on_pin},
        {"GetPrivateHistory", on_private_history}, {"MarkPrivateRead", on_mark_private_read},
        {"MuteUser", on_mute_user},
        };
        // merge does not replace existing keys, so if a call handler used a type already listed
        // above, the row above would stay.
        rows.merge(call_handlers());
        return rows;
    }();
    return table;
}

}  // namespace

void Hub::to_account(int32_t account, const json& msg) {
    // The text is made once, before the loop, so each connection of the account receives the same
    // frame.
    std::string frame = json_text(msg);
    for (auto& [id, c] : conns)
        if (c->account == account) c->send(frame);
}

void Hub::to_room(int32_t room, const json& msg) {
    std::string frame = json_text(msg);
    // A connection in no room never matches, since an empty optional equals no room number.
    for (auto& [id, c] : conns)
        if (c->room == room) c->send(frame);
}

void Hub::to_joined(const json& msg, uint64_t except) {
    std::string frame = json_text(msg);
    for (auto& [id, c] : conns)
        if (c->joined && id != except) c->send(frame);
}

void Hub::deliver(const std::vector<std::pair<int32_t, json>>& pushes) {
    // Pushes go out in list order, and one for an account without connections reaches nobody.
    for (const auto& [account, msg] : pushes) to_account(account, msg);
}

bool Hub::present(int32_t account, uint64_t except) const {
    for (auto& [id, c] : conns)
        if (c->joined && c->account == account && id != except) return true;
    return false;
}

void open_connection(Model&, Hub& hub, std::shared_ptr<LiveConn> c) {
    // The reference is taken before the pointer is moved into the map. It stays valid because the
    // map then keeps the connection alive.
    LiveConn& conn = *c;
    hub.conns[conn.id] = std::move(c);
    hub.send(conn, json{{"type", "Connected"}, {"your_id", chat_id(conn.account)}});
}

void client_frame(Model& m, Hub& hub, LiveConn& c, const std::string& text) {
    // A connection the service let go of, or one whose account is gone, is heard no more.
    if (!hub.conns.count(c.id) || !m.account(c.account)) return;
    auto read = read_frame(text);
    if (!read) return;
    const json& msg = *read;
    auto it = handlers().find(msg.at("type").get<std::string>());
    // A type without a row is ignored, and the client gets no error.
    if (it == handlers().end()) return;
    // Catching does not undo anything: what a handler changed before the exception stays changed.
    // Handlers should read doubtful fields before they touch the model.
    try {
        it->second(m, hub, c, msg);
    } catch (const json::exception&) {
        // A field of the wrong kind: the message is ignored like any unreadable one.
    }
}

void close_connection(Model& m, Hub& hub, uint64_t id) {
    auto it = hub.conns.find(id);
    // Closing an id that is already gone does nothing, so a connection ended by end_account can be
    // closed again.
    if (it == hub.conns.end()) return;
    // This copy of the shared pointer keeps the connection alive after the map lets go of it. The
    // erase comes before the checks below, so the closing connection is not counted as present or
    // in its room.
    auto c = it->second;
    hub.conns.erase(it);
    call_connection_closed(m, hub, id, c->account);
    // When the account's last joined connection goes, everyone still joined gets UserLeft, in
    // place of a notice to the room alone. If another remains, or this one never joined, only its
    // room may need to hear.
    if (c->joined && !hub.present(c->account)) {
        m.online.erase(c->account);
        hub.to_joined(json{{"type", "UserLeft"}, {"id", chat_id(c->account)}});
        Pushes out;
        presence_changed(m, c->account, false, out);
        hub.deliver(out);
    } else {
        leave_current_room(hub, *c);
    }
}

void end_account(Model& m, Hub& hub, int32_t account) {
    // The connections are collected first because close_connection erases from hub.conns, which
    // would break a loop running over it. The shared pointers also keep each one alive until end
    // is called.
    std::vector<std::shared_ptr<LiveConn>> ending;
    for (auto& [id, c] : hub.conns)
        if (c->account == account) ending.push_back(c);
    for (auto& c : ending) {
        close_connection(m, hub, c->id);
        c->end();
    }
}

void evict(Hub& hub, int32_t room, int32_t account) {
    // All the account's connections leave the room before the broadcast, so they do not receive it
    // themselves. Membership is not changed here.
    for (auto& [id, c] : hub.conns)
        if (c->account == account && c->room == room) c->room.reset();
    hub.to_room(room, json{{"type", "UserLeft"}, {"id", chat_id(account)}});
}

}  // namespace local_service
