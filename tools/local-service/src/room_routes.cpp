/*
 * Answers requests about rooms and private history by reading and changing the model directly. A
 * handler for one room gets it through room_of, then tests membership or ownership where the
 * action needs it. Changes reach other clients in three ways: pushes in the reply for named
 * accounts, broadcasts for RoomsChanged, and evictions for connections that must leave a room.
 */
#include "room_routes.hpp"

#include "route_kit.hpp"

#include <algorithm>

namespace local_service {
namespace {

std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can have as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool visible(const Room& r, int32_t viewer) { return !r.is_private || is_member(r, viewer); }

Reply rooms(Call& c) {
    json out = json::array();
    for (auto& r : c.model.rooms)
        if (visible(r, c.me->id)) out.push_back(room_info_json(c.model, r, c.me->id));
    return json_reply(200, out);
}

// Private rooms are found too: one with a password can be joined with it,
// and the client tells the user that one without is invite-only.
Reply room_search(Call& c) {
    // An empty query gives an empty list; without the test in the loop, find would match it in
    // every name.
    std::string q = lower(query_value(c, "q"));
    json out = json::array();
    for (auto& r : c.model.rooms)
        if (!q.empty() && lower(r.name).find(q) != std::string::npos)
            out.push_back(room_info_json(c.model, r, c.me->id));
    return json_reply(200, out);
}

// The room of the path, when the caller may see it; else the reply to give.
Room* room_of(Call& c, std::optional<Reply>& refusal) {
    // On return either the pointer or `refusal` is set, so a caller that gets null may dereference
    // `refusal`, provided it passed it in empty. A private room hidden from the caller gets the
    // same 404 as a missing one.
    auto id = int_param(c, "id");
    Room* r = id ? c.model.room(*id) : nullptr;
    if (!r || !visible(*r, c.me->id)) refusal = error_reply(404, "No such room.");
    return refusal ? nullptr : r;
}

Reply create_room(Call& c) {
    auto name = text_field(c.body, "name");
    if (!name || name->empty()) return error_reply(400, "Please give the room a name.");
    // Both sides are folded, so "Lobby" clashes with an existing "lobby".
    for (auto& r : c.model.rooms)
        if (lower(r.name) == lower(*name)) return error_reply(409, "A room with that name exists.");
    Room r;
    r.id = c.model.fresh_id();
    r.name = *name;
    r.is_private = c.body.value("is_private", false);
    r.max_capacity = int_field(c.body, "max_capacity").value_or(k_room_capacity);
    // An empty password counts as none, so the room stores no hash and reports has_password as
    // false.
    if (auto pw = text_field(c.body, "password"); pw && !pw->empty())
        r.password = hash_password(*pw, c.model.hash_iterations);
    r.owner_id = c.me->id;
    r.members.insert(c.me->id);
    r.created_at = now_rfc3339();
    // `r` is moved from here, so the reply below takes the id from the last element of the list.
    c.model.rooms.push_back(std::move(r));
    c.model.broadcasts.push_back(json{{"type", "RoomsChanged"}});
    return json_reply(201, json{{"id", c.model.rooms.back().id}});
}

Reply members(Call& c) {
    std::optional<Reply> no;
    Room* r = room_of(c, no);
    if (!r) return *no;
    json out = json::array();
    // Ids without an account are skipped, so this list can be shorter than the room's user_count,
    // which counts the ids.
    for (int32_t id : r->members)
        if (const Account* a = c.model.account(id)) out.push_back(member_info_json(c.model, *a));
    return json_reply(200, out);
}

Reply pins(Call& c) {
    std::optional<Reply> no;
    Room* r = room_of(c, no);
    if (!r) return *no;
    json out = json::array();
    // Looping over the pins on the outside keeps the order of the pins rather than of the lines; a
    // pin whose line is gone adds nothing.
    for (auto& id : r->pins)
        for (auto& l : r->lines)
            if (l.id == id) out.push_back(chat_entry_json(c.model, *r, l));
    return json_reply(200, out);
}

Reply invite(Call& c) {
    std::optional<Reply> no;
    Room* r = room_of(c, no);
    if (!r) return *no;
    if (!is_member(*r, c.me->id)) return error_reply(403, "Only members can invite.");
    if (auto email = text_field(c.body, "email")) {
        // Text without an @ is not looked up at all and gets the same reply as an unknown address.
        Account* a = email->find('@') == std::string::npos ? nullptr : c.model.find_login(*email);
        // Someone without an account gets an e-mail (none leaves this service).
        Reply rep = json_reply(200, json{{"joined", a != nullptr}, {"emailed", a == nullptr}});
        if (a && r->members.insert(a->id).second) tell_members_changed(rep, *r);
        return rep;
    }
    if (auto name = text_field(c.body, "username")) {
        Account* a = c.model.find_username(*name);
        if (!a) return error_reply(404, "No such user.");
        Reply rep = json_reply(200, json{{"joined", true}, {"emailed", false}});
        // insert reports true only for a new member, so inviting someone twice does not make every
        // client reload the list again.
        if (r->members.insert(a->id).second) tell_members_changed(rep, *r);
        rep.pushes.emplace_back(a->id, json{{"type", "RoomInvited"}, {"room_id", r->id}, {"name", r->name},
                                            {"by", c.me->name}});
        return rep;
    }
    return error_reply(400, "Give an email or a username.");
}

Reply leave(Call& c) {
    std::optional<Reply> no;
    Room* r = room_of(c, no);
    if (!r) return *no;
    if (!is_member(*r, c.me->id)) return error_reply(409, "You are not in this room.");
    r->members.erase(c.me->id);
    // An owner who leaves gives the room up.
    if (r->owner_id == c.me->id) r->owner_id.reset();
    // The account's live connections leave with it.
    c.model.evictions.emplace_back(r->id, c.me->id);
    Reply rep = json_reply(200, json{{"ok", true}});
    // The leaver is already out of the set, so only the remaining members are told.
    tell_members_changed(rep, *r);
    return rep;
}

Reply rename(Call& c) {
    std::optional<Reply> no;
    Room* r = room_of(c, no);
    if (!r) return *no;
    // A room whose owner has left has no owner_id, so this refuses everyone until one is set.
    if (!r->owner_id || *r->owner_id != c.me->id) return error_reply(403, "Only the owner can rename the room.");
    auto name = text_field(c.body, "name");
    if (!name || name->empty()) return error_reply(400, "Please give the room a name.");
    r->name = *name;
    c.model.broadcasts.push_back(json{{"type", "RoomsChanged"}});
    return json_reply(200, json{{"ok", true}});
}

Reply clear_history(Call& c) {
    std::optional<Reply> no;
    Room* r = room_of(c, no);
    if (!r) return *no;
    if (!r->owner_id || *r->owner_id != c.me->id) return error_reply(403, "Only the owner can clear the history.");
    r->lines.clear();
    r->pins.clear();
    // The unread marks of all accounts for this room go with its lines; a mark is a pair with the
    // room id second.
    std::erase_if(c.model.unread_rooms, [&](const auto& mark) { return mark.second == r->id; });
    Reply rep{204, "", ""};
    for (int32_t member : r->members) rep.pushes.emplace_back(member, json{{"type", "RoomCleared"}, {"room_id", r->id}});
    return rep;
}

// The page just older than the anchor: lines before the one whose id is
// `before`, or, when no line has that id, lines older than `before_ts`.
template <class Line>
std::pair<size_t, size_t> older_range(const std::vector<Line>& lines, const std::string& before,
                                      const std::string& before_ts) {
    // The result is a half-open range: an anchor at index 120 gives 70 to 120, one at index 30
    // gives 0 to 30. A start above 0 means older lines remain, which the callers report as
    // has_more.
    size_t end = lines.size();
    auto at = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return !before.empty() && l.id == before; });
    if (at != lines.end()) {
        end = static_cast<size_t>(at - lines.begin());
    } else {
        // The scan stops at the first line that is not older, so the lines must be in time order.
        // Timestamps compare as text, which follows time only while they share one format. An
        // empty before_ts stops the scan at once and gives an empty page.
        end = 0;
        while (end < lines.size() && lines[end].ts < before_ts) ++end;
    }
    size_t from = end > older_page ? end - older_page : 0;
    return {from, end};
}

Reply room_history(Call& c) {
    std::optional<Reply> no;
    Room* r = room_of(c, no);
    if (!r) return *no;
    auto [from, end] = older_range(r->lines, query_value(c, "before"), query_value(c, "before_ts"));
    json out = json::array();
    for (size_t i = from; i < end; ++i) out.push_back(chat_entry_json(c.model, *r, r->lines[i]));
    return json_reply(200, json{{"messages", out}, {"has_more", from > 0}});
}

Reply pm_history(Call& c) {
    auto peer = account_of_chat_id(c.params["peer"]);
    if (!peer || !c.model.account(*peer)) return error_reply(404, "No such conversation.");
    // older_range pages over one list, so both directions of the conversation are first copied out
    // in stored order; the indexes it returns belong to `talk`, not to the model's list.
    std::vector<PrivateMessage> talk;
    for (auto& p : c.model.private_messages)
        if ((p.from == c.me->id && p.to == *peer) || (p.from == *peer && p.to == c.me->id)) talk.push_back(p);
    auto [from, end] = older_range(talk, query_value(c, "before"), query_value(c, "before_ts"));
    json out = json::array();
    for (size_t i = from; i < end; ++i) out.push_back(pm_entry_json(c.model, talk[i]));
    return json_reply(200, json{{"messages", out}, {"has_more", from > 0}});
}

Reply history_search(Call& c) {
    std::optional<Reply> no;
    Room* r = room_of(c, no);
    if (!r) return *no;
    // The text is matched as sent, blanks included, so a client that trims it shows up.
    std::string q = lower(query_value(c, "q"));
    json out = json::array();
    if (!q.empty())
        for (auto& l : r->lines)
            if (lower(l.message).find(q) != std::string::npos) out.push_back(chat_entry_json(c.model, *r, l));
    return json_reply(200, out);
}

}  // namespace

// Each route here asks for a session, and must, because the handlers dereference c.me without a
// test. "/rooms/search" cannot be taken for a room id, since the {id} patterns have a third
// segment.
void add_room_routes(Router& router) {
    router.add({"GET", "/rooms", true, BodyKind::None, rooms});
    router.add({"GET", "/rooms/search", true, BodyKind::None, room_search});
    router.add({"POST", "/create-room", true, BodyKind::Json, create_room});
    router.add({"GET", "/rooms/{id}/members", true, BodyKind::None, members});
    router.add({"GET", "/rooms/{id}/pins", true, BodyKind::None, pins});
    router.add({"POST", "/rooms/{id}/invite", true, BodyKind::Json, invite});
    router.add({"POST", "/rooms/{id}/leave", true, BodyKind::None, leave});
    router.add({"PUT", "/rooms/{id}/name", true, BodyKind::Json, rename});
    router.add({"DELETE", "/rooms/{id}/history", true, BodyKind::None, clear_history});
    router.add({"GET", "/rooms/{id}/history", true, BodyKind::None, room_history});
    router.add({"GET", "/rooms/{id}/history-search", true, BodyKind::None, history_search});
    router.add({"GET", "/pm/{peer}/history", true, BodyKind::None, pm_history});
}

}  // namespace local_service
