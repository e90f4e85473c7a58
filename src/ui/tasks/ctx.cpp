/*
 * Builds what the task screens draw from: one list of assignable people gathered from several
 * parts of the app state, their pictures and the user's rights. The order of steps matters: the
 * first name offered for an id is kept, sorting follows the last addition, and pictures are looked
 * up for the finished list. person and face then only read the result and have a fallback for
 * whoever is not in it.
 */
#include "ui/tasks/ctx.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "protocol/ids.hpp"
#include "protocol/text_fold.hpp"
#include "ui/pictures.hpp"

namespace tarnwick::tasks {
namespace {

const protocol::ContactRow* accepted_contact(const app::App& app, std::int32_t user_id) {
    for (const auto& row : app.contact_rows)
        if (row.user_id == user_id && row.status == "accepted") return &row;
    return nullptr;
}

// A contact's nickname stands for the name the room or the service gives.
std::string shown_name(const app::App& app, const std::string& id, const std::string& name) {
    // An id that numeric_id cannot read, or a contact without a nickname, keeps the given name.
    if (auto n = protocol::numeric_id(id))
        if (const auto* row = accepted_contact(app, *n); row && row->nickname) return *row->nickname;
    return name;
}

}  // namespace

Ctx Ctx::of(app::App& app) {
    Ctx ctx;
    const protocol::RoomInfo* room = nullptr;
    if (app.view.is_room())
        for (const auto& r : app.rooms)
            if (r.id == app.view.room) room = &r;
    // The first offer of an id wins: a member keeps the member's name.
    auto add = [&](std::string id, std::string name) {
        // Searching backwards from position 0 tests only the start of the string, so ids without
        // the "db-" prefix are left out, as are empty names.
        if (id.rfind("db-", 0) != 0 || name.empty()) return;
        if (std::any_of(ctx.people.begin(), ctx.people.end(), [&](const auto& e) { return e.first == id; })) return;
        ctx.people.emplace_back(std::move(id), std::move(name));
    };
    for (const auto& m : app.members) {
        // A member with id 42 becomes "db-42", so the same person from another source is
        // recognised as a duplicate.
        std::string id = "db-" + std::to_string(m.id);
        add(id, shown_name(app, id, m.name));
    }
    // In a private room the people present are not offered unless another source names them.
    if (!room || !room->is_private)
        for (const auto& u : app.room_users) add(u.id, shown_name(app, u.id, u.name));
    for (const auto& row : app.contact_rows) {
        if (row.status != "accepted") continue;
        std::string id = "db-" + std::to_string(row.user_id);
        add(id, shown_name(app, id, row.name));
    }
    // Last, so a user already listed as a member keeps that entry.
    if (app.me) add("db-" + std::to_string(app.me->id), app.me->name);
    std::vector<std::string> keys;
    keys.reserve(ctx.people.size());
    std::vector<std::size_t> order(ctx.people.size());
    for (std::size_t i = 0; i < ctx.people.size(); ++i) {
        order[i] = i;
        keys.push_back(protocol::lower(ctx.people[i].second));
    }
    // Sorts indices, so each name is lowercased once and not at every comparison. "Bea", "al",
    // "Cy" give the order 1, 0, 2; equal names stay in the order they were added.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::pair<std::string, std::string>> sorted;
    sorted.reserve(order.size());
    // Each index occurs once, so no entry is moved from twice.
    for (std::size_t i : order) sorted.push_back(std::move(ctx.people[i]));
    ctx.people = std::move(sorted);

    ui::AppPictures pictures(app);
    for (const auto& [id, name] : ctx.people) {
        const auto photo = app.photo_for(id);
        if (!photo) continue;
        // A picture not found is requested, and face paints initials until a later frame finds it.
        if (auto pic = pictures.find(*photo)) ctx.avatars[id] = *pic;
        else app.request_avatar(*photo);
    }
    ctx.me = app.my_id;
    ctx.admin = app.me && (app.me->role == "admin" || app.me->role == "superadmin");
    // False as well when no room is open or the open one is not among app.rooms.
    ctx.room_owner = room && room->is_owner;
    return ctx;
}

std::string Ctx::person(std::string_view id, std::optional<std::string_view> fallback) const {
    for (const auto& [pid, name] : people)
        if (pid == id) return name;
    // An empty name from the service: the account has been deleted.
    if (fallback) return app::name_or_deleted(*fallback);
    return "someone";
}

void face(ImDrawList* dl, const ImRect& square, const Ctx& ctx, std::string_view id, std::string_view name) {
    if (auto it = ctx.avatars.find(std::string(id)); it != ctx.avatars.end())
        ui::kit::round_image(dl, square, it->second.texture, it->second.size);
    else
        ui::kit::paint_initials(dl, square, id, name);
}

}  // namespace tarnwick::tasks
