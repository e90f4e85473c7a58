// Rooms and contacts as the signed-in user sees them. A private room is
// listed only to its members.
#include "list_routes.hpp"

namespace local_service {
namespace {

// Builds two JSON lists for the caller from the shared model without changing it: the rooms and
// the contacts. Each handler walks one model collection, drops the entries the caller may not see
// or that do not concern them, and answers 200, with an empty array when nothing is left. Both
// read c.me without testing it, so it must be set before they run.
json room_json(const Room& r, int32_t me) {
    bool member = r.members.count(me) > 0;
    json j{{"id", r.id},
           {"name", r.name},
           {"is_private", r.is_private},
           {"max_capacity", r.max_capacity},
           {"user_count", static_cast<int32_t>(r.members.size())},
           {"is_member", member},
           {"last_activity", r.lines.empty() ? std::string() : r.lines.back().ts},
           {"created_at", r.created_at},
           {"has_password", r.password.has_value()},
           {"is_owner", r.owner_id == me}};
    // A room without an owner sends null here, and its is_owner is false because an empty optional
    // equals no id.
    j["owner_id"] = r.owner_id ? json(*r.owner_id) : json(nullptr);
    return j;
}

Reply rooms(Call& c) {
    json out = json::array();
    for (const Room& r : c.model.rooms)
        if (!r.is_private || r.members.count(c.me->id)) out.push_back(room_json(r, c.me->id));
    return json_reply(200, out);
}

Reply contacts(Call& c) {
    json out = json::array();
    for (const Contact& k : c.model.contacts) {
        if (k.from != c.me->id && k.to != c.me->id) continue;
        int32_t other = k.from == c.me->id ? k.to : k.from;
        const Account* a = c.model.account(other);
        // A contact whose other account no longer resolves is left out.
        if (!a) continue;
        std::string direction;
        // A pending request from 3 to 8 is "outgoing" for 3 and "incoming" for 8; other statuses
        // keep an empty direction.
        if (k.status == "pending") direction = k.from == c.me->id ? "outgoing" : "incoming";
        out.push_back(json{{"id", k.id},
                           {"user_id", a->id},
                           {"username", a->username},
                           {"name", a->name},
                           {"photo_url", a->photo_url ? json(*a->photo_url) : json(nullptr)},
                           {"role", a->role},
                           {"nickname", nullptr},
                           {"status", k.status},
                           {"direction", direction}});
    }
    return json_reply(200, out);
}

}  // namespace

void add_list_routes(Router& router) {
    router.add({"GET", "/rooms", true, BodyKind::None, rooms});
    router.add({"GET", "/contacts", true, BodyKind::None, contacts});
}

}  // namespace local_service
