/*
 * Handles contacts, nicknames, usernames and user lookup directly on the shared Model. One Contact
 * stands for a pair of accounts, from being the one who asked and to the one who was asked, so
 * handlers work out the other side from the caller's id. A contact starts as pending and becomes
 * accepted either through accept or through a request in the opposite direction. Requests,
 * acceptances and removals answer through with_push, which queues live messages on the reply for
 * both accounts; a nickname change queues them for its owner alone.
 */
#include "contact_routes.hpp"

#include "route_kit.hpp"
#include "news.hpp"

#include <algorithm>

namespace local_service {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char can give for bytes above 127. In the default C locale only A to Z change.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Builds the row from the viewer's side. For a pending contact from 3 to 7, viewer 3 gets user 7
// and "outgoing", viewer 7 gets user 3 and "incoming"; once accepted, the direction is empty. If
// the other account is not found, the row still appears, with an empty name and no username, photo
// or role.
json contact_row_json(const Model& m, const Contact& k, int32_t viewer) {
    int32_t other = k.from == viewer ? k.to : k.from;
    const Account* a = m.account(other);
    json j{{"id", k.id}, {"user_id", other}, {"name", a ? a->name : ""}, {"status", k.status},
           {"direction", k.status == "pending" ? (k.from == viewer ? "outgoing" : "incoming") : ""},
           {"online", m.online.count(other) > 0}};
    if (a && !a->username.empty()) j["username"] = a->username;
    if (a && a->photo_url) j["photo_url"] = *a->photo_url;
    if (a) j["role"] = a->role;
    // The key is an ordered pair, owner first, so the two sides can name each other independently.
    auto nick = m.nicknames.find({viewer, other});
    if (nick != m.nicknames.end()) j["nickname"] = nick->second;
    return j;
}

json peer_json(const Account& a) {
    json j{{"id", a.id}, {"username", a.username}, {"name", a.name}};
    if (a.photo_url) j["photo_url"] = *a.photo_url;
    return j;
}

// The other side hears `msg`; the acting account's other clients, whose
// contact lists changed too, hear ContactsChanged.
Reply with_push(Call& c, Reply rep, int32_t account, json msg) {
    rep.pushes.emplace_back(account, std::move(msg));
    contacts_changed(c.me->id, rep.pushes);
    return rep;
}

// Finds the contact only if the caller is one of its two sides, so the id of somebody else's
// contact ends in the same 404 as an unknown one. The pointer leads into model.contacts and must
// not be used after that list changes.
Contact* mine(Call& c) {
    auto id = int_param(c, "id");
    if (!id) return nullptr;
    for (auto& k : c.model.contacts)
        if (k.id == *id && (k.from == c.me->id || k.to == c.me->id)) return &k;
    return nullptr;
}

Reply contacts(Call& c) {
    json out = json::array();
    for (auto& k : c.model.contacts)
        if (k.from == c.me->id || k.to == c.me->id) out.push_back(contact_row_json(c.model, k, c.me->id));
    return json_reply(200, out);
}

Reply request(Call& c) {
    auto to = int_field(c.body, "user_id");
    if (!to || !c.model.account(*to) || *to == c.me->id) return error_reply(404, "No such user.");
    for (auto& k : c.model.contacts) {
        // Also holds after the other side accepted, because the record keeps its direction.
        if (k.from == c.me->id && k.to == *to) return error_reply(409, "Already asked.");
        // Asking someone who asked you first accepts their request.
        if (k.from == *to && k.to == c.me->id) {
            k.status = "accepted";
            return with_push(c, json_reply(200, json{{"status", "accepted"}}), *to,
                             json{{"type", "ContactAccepted"}, {"by", peer_json(*c.me)}});
        }
    }
    // Reached only when no record exists in either direction, which keeps it to one contact per
    // pair.
    c.model.contacts.push_back(Contact{c.model.fresh_id(), c.me->id, *to, "pending"});
    return with_push(c, json_reply(200, json{{"status", "pending"}}), *to,
                     json{{"type", "ContactRequest"}, {"from", peer_json(*c.me)}});
}

Reply accept(Call& c) {
    Contact* k = mine(c);
    if (!k) return error_reply(404, "No such contact.");
    // Only the side that was asked can accept, and only while the request is pending.
    if (k->to != c.me->id || k->status != "pending") return error_reply(409, "Nothing to accept.");
    k->status = "accepted";
    return with_push(c, json_reply(200, json{{"ok", true}}), k->from,
                     json{{"type", "ContactAccepted"}, {"by", peer_json(*c.me)}});
}

Reply remove(Call& c) {
    Contact* k = mine(c);
    if (!k) return error_reply(404, "No such contact.");
    // Both ids are copied first, since k points into the list that the erase below shifts.
    int32_t id = k->id;
    int32_t other = k->from == c.me->id ? k->to : k->from;
    // The status is not looked at, so this one route withdraws a request, declines one or ends an
    // accepted contact.
    std::erase_if(c.model.contacts, [&](const Contact& x) { return x.id == id; });
    return with_push(c, Reply{204, "", ""}, other, json{{"type", "ContactRemoved"}, {"by", c.me->id}});
}

Reply nickname(Call& c) {
    Contact* k = mine(c);
    if (!k) return error_reply(404, "No such contact.");
    auto nick = text_field(c.body, "nickname");
    if (!nick) return error_reply(400, "Give a nickname.");
    int32_t other = k->from == c.me->id ? k->to : k->from;
    // all_of is true for an empty range, so "" counts as blank just like "  ", and both clear the
    // nickname.
    bool blank = std::all_of(nick->begin(), nick->end(), [](unsigned char ch) { return std::isspace(ch); });
    if (blank)
        c.model.nicknames.erase({c.me->id, other});
    else
        c.model.nicknames[{c.me->id, other}] = *nick;
    // Only the owner sees a nickname: its clients reload their contact rows.
    Reply rep = json_reply(200, json{{"ok", true}});
    contacts_changed(c.me->id, rep.pushes);
    return rep;
}

Reply set_username(Call& c) {
    auto name = text_field(c.body, "username");
    if (!name || !username_shape_ok(*name)) return error_reply(400, "Use 3 to 24 letters, digits, dots or underscores.");
    Account* other = c.model.find_username(*name);
    // Finding the caller's own account is no conflict, so saving an unchanged username succeeds.
    if (other && other->id != c.me->id) return error_reply(409, "That username is taken.");
    c.me->username = *name;
    return json_reply(200, json{{"username", *name}});
}

Reply user(Call& c) {
    auto id = int_param(c, "id");
    const Account* a = id ? c.model.account(*id) : nullptr;
    if (!a) return error_reply(404, "No such user.");
    return json_reply(200, member_info_json(c.model, *a));
}

Reply user_search(Call& c) {
    std::string q = lower(query_value(c, "q"));
    // An empty query returns this empty list instead of every account.
    json out = json::array();
    if (!q.empty())
        for (auto& a : c.model.accounts) {
            if (a.id == c.me->id) continue;
            // A match anywhere in the name or the username is enough: "ann" finds "Joanna".
            if (lower(a.name).find(q) == std::string::npos && lower(a.username).find(q) == std::string::npos) continue;
            json j{{"id", a.id}, {"name", a.name}};
            if (!a.username.empty()) j["username"] = a.username;
            if (a.photo_url) j["photo_url"] = *a.photo_url;
            out.push_back(j);
        }
    return json_reply(200, out);
}

}  // namespace

void add_contact_routes(Router& router) {
    router.add({"GET", "/contacts", true, BodyKind::None, contacts});
    router.add({"POST", "/contacts/request", true, BodyKind::Json, request});
    router.add({"POST", "/contacts/{id}/accept", true, BodyKind::None, accept});
    router.add({"DELETE", "/contacts/{id}", true, BodyKind::None, remove});
    router.add({"PUT", "/contacts/{id}/nickname", true, BodyKind::Json, nickname});
    router.add({"POST", "/user/username", true, BodyKind::Json, set_username});
    // "/users/search" also fits the pattern "/users/{id}" below, so keep it first unless the
    // router is known to prefer literal paths.
    router.add({"GET", "/users/search", true, BodyKind::None, user_search});
    router.add({"GET", "/users/{id}", true, BodyKind::None, user});
}

}  // namespace local_service
