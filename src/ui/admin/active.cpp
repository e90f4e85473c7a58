// The Active Users tab: who is in a room right now, grouped by room in the
// order the rooms first appear, each with "Kick (1 day)". A kick only
// records the confirmation.
#include <fmt/format.h>

#include <unordered_map>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/admin/admin.hpp"
#include "ui/admin/rows.hpp"
#include "ui/admin/table.hpp"
#include "kit/badges.hpp"
#include "kit/buttons.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::admin {
namespace {

// The rows are borrowed pointers into the list given to `groups_of`; a group must not outlive that
// list or any change to it.
struct Group {
    std::int64_t room = 0;
    std::vector<const nlohmann::json*> rows;
};

// `at` maps a room to its index in `out`, because an index stays valid when `push_back` moves the
// groups. Rows for rooms 7, 3, 7 give two groups: room 7 with the first and third row, then room 3
// with the second.
std::vector<Group> groups_of(const std::vector<nlohmann::json>& list) {
    std::vector<Group> out;
    std::unordered_map<std::int64_t, std::size_t> at;
    for (const auto& row : list) {
        // Rows without a usable room id are collected together under room 0.
        const std::int64_t room = int_key(row, "room_id").value_or(0);
        // `out.size()` is the index the new group will have once pushed. For a room already seen,
        // `try_emplace` leaves the stored index alone.
        auto [it, fresh] = at.try_emplace(room, out.size());
        if (fresh) out.push_back({room, {}});
        out[it->second].rows.push_back(&row);
    }
    return out;
}

// A later row with the same id names the room.
std::unordered_map<std::int64_t, std::string_view> room_names(const std::vector<nlohmann::json>& rooms) {
    // The values are views that own no text, so the map is meant to be used up within the frame
    // that built it.
    std::unordered_map<std::int64_t, std::string_view> out;
    for (const auto& row : rooms)
        if (auto id = int_key(row, "id")) out[*id] = text_key(row, "name");
    return out;
}

void heading(const Group& group, const std::unordered_map<std::int64_t, std::string_view>& names) {
    const theme::Palette& p = theme::active();
    auto it = names.find(group.room);
    // A room absent from the rooms list is still shown, by number: id 7 reads "Room #7".
    const std::string name = it != names.end() ? std::string(it->second) : fmt::format("Room #{}", group.room);
    kit::begin_row(kit::id_of("admin-active-heading"), kit::RowLayout::LeftToRight, {8, 24});
    const ImRect icon = kit::row_item({16, 16});
    kit::paint_icon(ImGui::GetWindowDrawList(), icon, icons::Icon::Home, p.accent_text);
    kit::label(name, p.text, 15, 600);
    kit::pill_count(static_cast<long>(group.rows.size()), p.control_hover_bg, p.text_muted);
    kit::end_row();
}

void group_table(app::App& app, const Group& group, bool phone) {
    const theme::Palette& p = theme::active();
    static constexpr Column k_phone[] = {{"Name", 1.0f}, {"", 130}};
    static constexpr Column k_desktop[] = {{"Name", 0.6f}, {"ID", 0.4f}, {"", 140}};
    // The phone table has no ID column, which is why the actions sit in column 1 there and in
    // column 2 on the desktop.
    const Grid g = phone ? table(k_phone, group.rows.size(), 56) : table(k_desktop, group.rows.size(), 56);
    // Narrowed once for the whole group: if the room id does not fit 32 bits, none of its rows
    // offers a kick.
    const std::optional<std::int32_t> room = narrow_id(group.room);
    for (std::size_t i = g.first; i < g.end; ++i) {
        const nlohmann::json& row = *group.rows[i];
        cell_text(g.cell(i, 0), text_key(row, "name"), p.text, 14.5f, 500);
        if (!phone) cell_text(g.cell(i, 1), text_key(row, "ws_id"), p.text_faint, 13, 400);
        const auto db = int_key(row, "db_id");
        const auto user = db ? narrow_id(*db) : std::nullopt;
        // The name and ID are already drawn, so such a row stays visible and lacks only its
        // button. Skipping before `PushID` keeps the ID stack balanced.
        if (!user || !room) continue;
        ImGui::PushID(static_cast<int>(i));
        in_cell(kit::id_of(kit::id_of("admin-active-actions"), "", static_cast<std::int64_t>(i)), g.cell(i, phone ? 1 : 2), kit::RowLayout::RightToLeft, 6, [&] {
            // The name is copied into a string because the confirmation stays pending over later
            // frames, when this row may no longer exist. `confirm_modal` asks the question and
            // runs the change.
            if (kit::danger("Kick (1 day)", false, 34, 0).clicked)
                app.admin_confirm = app::admin_confirm::RemoveFromRoom{std::string(text_key(row, "name")), *room, *user};
        });
        ImGui::PopID();
    }
}

}  // namespace

void active(app::App& app, bool phone) {
    title("Active Users", std::nullopt);
    if (app.admin_active.empty()) return empty("No active users right now.");
    const auto names = room_names(app.admin_rooms);
    // Pointers into `app.admin_active`, rebuilt on every frame; nothing drawn below may alter that
    // list while the loop runs.
    const std::vector<Group> groups = groups_of(app.admin_active);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Row indices start again at 0 in each group, so the group index goes on the ID stack to
        // tell their rows apart.
        ImGui::PushID(static_cast<int>(i));
        heading(groups[i], names);
        kit::space(10);
        group_table(app, groups[i], phone);
        kit::space(22);
        ImGui::PopID();
    }
}

}  // namespace tarnwick::ui::admin
