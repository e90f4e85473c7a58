/*
 * Reads typed values out of a call and builds the JSON of rooms and members. Input that is missing
 * or of the wrong type gives none or an empty string, so the handler chooses the default or the
 * refusal.
 */
#include "route_kit.hpp"

#include "news.hpp"

#include <charconv>

namespace local_service {

std::optional<int32_t> int_param(const Call& c, const char* name) {
    auto it = c.params.find(name);
    if (it == c.params.end() || it->second.empty()) return std::nullopt;
    int32_t n = 0;
    const std::string& s = it->second;
    // The whole text must be used up: "12" passes, while "12a", "+12", " 12" and a number too
    // large for 32 bits give none.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return n;
}

std::optional<int32_t> int_field(const json& body, const char* key) {
    auto it = body.find(key);
    // Digits in quotes and numbers written with a fraction, even 3.0, count as absent.
    if (it == body.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int32_t>();
}

std::string query_value(const Call& c, const char* key) {
    auto it = c.req.query.find(key);
    return it == c.req.query.end() ? std::string() : it->second;
}

// The owner counts as a member even when the set lacks the id.
bool is_member(const Room& r, int32_t account) {
    return r.members.count(account) > 0 || (r.owner_id && *r.owner_id == account);
}

json room_info_json(const Model& m, const Room& r, int32_t viewer) {
    bool owner = r.owner_id && *r.owner_id == viewer;
    // A room without lines shows its creation time as its last activity.
    std::string last = r.lines.empty() ? r.created_at : r.lines.back().ts;
    json j{{"id", r.id},
           {"name", r.name},
           {"is_private", r.is_private},
           {"max_capacity", r.max_capacity},
           {"user_count", static_cast<int32_t>(r.members.size())},
           {"is_member", is_member(r, viewer)},
           {"unread", room_unread(m, r.id, viewer)},
           {"last_activity", last},
           {"created_at", r.created_at},
           {"has_password", r.password.has_value()},
           {"is_owner", owner},
           {"can_delete", owner},
           {"can_manage", owner}};
    // The key is left out, not sent as null, when the room has no owner.
    if (r.owner_id) j["owner_id"] = *r.owner_id;
    return j;
}

json member_info_json(const Model& m, const Account& a) {
    json j{{"id", a.id}, {"name", a.name}, {"role", a.role}, {"online", m.online.count(a.id) > 0}, {"can_message", true}};
    if (a.photo_url) j["photo_url"] = *a.photo_url;
    if (!a.username.empty()) j["username"] = a.username;
    return j;
}

void tell_members_changed(Reply& rep, const Room& r) {
    for (int32_t member : r.members)
        rep.pushes.emplace_back(member, json{{"type", "RoomMembersChanged"}, {"room_id", r.id}});
}

}  // namespace local_service
