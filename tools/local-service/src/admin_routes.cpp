/*
 * Serves the administrators' routes by reading and changing the shared Model through the Call that
 * each handler gets. Every handler is registered inside admins_only, so the role check runs before
 * its own code; delete_user and set_role then ask more of the caller where super-administrators
 * are concerned. A handler that changes something refuses bad input before its first change. What
 * others must hear of is queued in the model as broadcasts or evictions, or put on the reply as
 * pushes.
 */
#include "admin_routes.hpp"

#include "account_routes.hpp"
#include "json_text.hpp"
#include "route_kit.hpp"

#include <algorithm>
#include <functional>
#include <set>

namespace local_service {
namespace {

using Handler = std::function<Reply(Call&)>;

bool is_admin(const Account& a) { return a.role == "admin" || a.role == "superadmin"; }

// Wraps a handler so that only administrators reach it.
Handler admins_only(Handler h) {
    // c.me is dereferenced here and in several handlers without a check, so it must point to the
    // signed-in account before a wrapped handler runs.
    return [h = std::move(h)](Call& c) {
        if (!is_admin(*c.me)) return error_reply(403, "Administrators only.");
        return h(c);
    };
}

// Rooms with what the panel shows of them: type, capacity and creator. An
// administrator may delete every room.
Reply list_rooms(Call& c) {
    json out = json::array();
    for (auto& r : c.model.rooms) {
        json row{{"id", r.id},
                 {"name", r.name},
                 {"is_private", r.is_private},
                 {"max_capacity", r.max_capacity},
                 {"members", static_cast<int32_t>(r.members.size())},
                 {"can_delete", true}};
        // The owner's id is given even when that account no longer exists; only the two creator
        // fields depend on the lookup. A room without an owner gets none of the three.
        if (r.owner_id) {
            row["owner_id"] = *r.owner_id;
            if (const Account* owner = c.model.account(*r.owner_id)) {
                row["creator_name"] = owner->name;
                row["creator_username"] = owner->username;
            }
        }
        out.push_back(row);
    }
    return json_reply(200, out);
}

Reply list_users(Call& c) {
    json out = json::array();
    for (auto& a : c.model.accounts)
        out.push_back(json{{"id", a.id}, {"name", a.name}, {"username", a.username}, {"email", a.email}, {"role", a.role}});
    return json_reply(200, out);
}

// Who is in a room right now: one row per account and room, in the order
// the connections opened.
Reply list_active(Call& c) {
    std::set<std::pair<int32_t, int32_t>> seen;
    json out = json::array();
    for (auto [account, room] : c.model.present) {
        const Account* a = c.model.account(account);
        // insert reports whether the pair is new, so a repeated pair gives no second row: (7, 3),
        // (7, 3), (7, 4) list account 7 once in room 3 and once in room 4.
        if (!a || !seen.insert({account, room}).second) continue;
        out.push_back(json{{"ws_id", chat_id(a->id)}, {"db_id", a->id}, {"name", a->name}, {"room_id", room}});
    }
    return json_reply(200, out);
}

Reply delete_room(Call& c) {
    auto id = int_param(c, "id");
    if (!id || !c.model.room(*id)) return error_reply(404, "No such room.");
    std::erase_if(c.model.rooms, [&](const Room& r) { return r.id == *id; });
    // The broadcast is built from the id alone, since the room is already gone from the model.
    c.model.broadcasts.push_back(json{{"type", "RoomDeleted"}, {"room_id", *id}});
    return Reply{204, "", ""};
}

// The account's own clients hear of it and sign out.
Reply delete_user(Call& c) {
    auto id = int_param(c, "id");
    const Account* a = id ? c.model.account(*id) : nullptr;
    if (!a) return error_reply(404, "No such user.");
    if (*id == c.me->id) return error_reply(400, "Delete your own account from your settings.");
    // A plain admin may delete users and other admins, while a superadmin can be deleted only by
    // another superadmin.
    if (a->role == "superadmin" && c.me->role != "superadmin")
        return error_reply(403, "Only a super-administrator can delete that account.");
    // `a` must not be used after this call, which takes the account out of the model; the push
    // below is addressed by id for that reason.
    remove_account(c.model, *id);
    Reply rep{204, "", ""};
    rep.pushes.emplace_back(*id, json{{"type", "AccountDeleted"}});
    return rep;
}

Reply export_user(Call& c) {
    auto id = int_param(c, "id");
    const Account* a = id ? c.model.account(*id) : nullptr;
    if (!a) return error_reply(404, "No such user.");
    return Reply{200, json_text(export_json(c.model, *a), 2), "application/json"};
}

// Only a super-administrator gives or takes roles, and never their own.
Reply set_role(Call& c) {
    // admins_only lets plain admins through as well, so the stricter role is asked for here.
    if (c.me->role != "superadmin") return error_reply(403, "Only a super-administrator can change roles.");
    auto id = int_field(c.body, "user_id");
    auto role = text_field(c.body, "role");
    Account* a = id ? c.model.account(*id) : nullptr;
    if (!a) return error_reply(404, "No such user.");
    // The caller is a superadmin and keeps that role, so this route never leaves the service
    // without one.
    if (a->id == c.me->id) return error_reply(400, "You cannot change your own role.");
    // The match is exact, so "Admin" is refused. is_admin compares the same lower-case words, and
    // another spelling would give no rights.
    if (!role || (*role != "user" && *role != "admin" && *role != "superadmin"))
        return error_reply(400, "The role is user, admin or superadmin.");
    a->role = *role;
    return json_reply(200, json{{"ok", true}});
}

Reply kick(Call& c) {
    auto room_id = int_field(c.body, "room_id");
    auto user_id = int_field(c.body, "user_id");
    Room* r = room_id ? c.model.room(*room_id) : nullptr;
    if (!r) return error_reply(404, "No such room.");
    // Someone can be present without being a member, and can be removed too. Mind the order of the
    // pairs: `present` holds account then room, while `kicked` and `evictions` below take room
    // then account.
    const bool inside = user_id && std::any_of(c.model.present.begin(), c.model.present.end(), [&](const auto& p) {
        return p.first == *user_id && p.second == r->id;
    });
    if (!user_id || (!is_member(*r, *user_id) && !inside)) return error_reply(404, "That user is not in the room.");
    // Does nothing for someone who was only present; the two entries below are made either way.
    r->members.erase(*user_id);
    c.model.kicked.insert({r->id, *user_id});
    c.model.evictions.emplace_back(r->id, *user_id);
    Reply rep = json_reply(200, json{{"ok", true}});
    rep.pushes.emplace_back(*user_id, json{{"type", "Kicked"}, {"reason", ""}});
    // Comes after the erase, so that the room is passed on with its new member list.
    tell_members_changed(rep, *r);
    return rep;
}

}  // namespace

void add_admin_routes(Router& router) {
    // BodyKind::Json goes with the two handlers that read c.body; the others take their input from
    // the path or need none.
    router.add({"GET", "/admin/rooms", true, BodyKind::None, admins_only(list_rooms)});
    router.add({"GET", "/admin/users", true, BodyKind::None, admins_only(list_users)});
    router.add({"GET", "/admin/active-users", true, BodyKind::None, admins_only(list_active)});
    router.add({"DELETE", "/admin/rooms/{id}", true, BodyKind::None, admins_only(delete_room)});
    router.add({"DELETE", "/admin/users/{id}", true, BodyKind::None, admins_only(delete_user)});
    router.add({"GET", "/admin/users/{id}/export", true, BodyKind::None, admins_only(export_user)});
    router.add({"POST", "/admin/set-role", true, BodyKind::Json, admins_only(set_role)});
    router.add({"POST", "/admin/kick", true, BodyKind::Json, admins_only(kick)});
}

}  // namespace local_service
