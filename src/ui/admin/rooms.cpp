// The Rooms tab: every room with its type, capacity, how many are in it now
// and its creator, with Delete where the service allows it. A delete only
// records the confirmation.
#include <fmt/format.h>

#include <unordered_map>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/admin/admin.hpp"
#include "ui/admin/rows.hpp"
#include "ui/admin/table.hpp"
#include "kit/buttons.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"

namespace tarnwick::ui::admin {
namespace {

using Online = std::unordered_map<std::int64_t, std::size_t>;

// Each active row with a readable room_id adds one, and rows without one are skipped. Rows for
// rooms 5, 5 and 7 give 2 for room 5 and 1 for room 7; repeated rows are not merged.
Online online_counts(const std::vector<nlohmann::json>& active_rows) {
    Online out;
    for (const auto& row : active_rows)
        if (auto room = int_key(row, "room_id")) ++out[*room];
    return out;
}

// A room nobody is in has no entry in the map, so a failed lookup means zero.
std::size_t online_in(const Online& online, std::int64_t room) {
    auto it = online.find(room);
    return it == online.end() ? 0 : it->second;
}

// Only the boolean false makes a room public.
bool is_public(const nlohmann::json& row) { return bool_is(row, "is_private", false); }

// The user name is an addition to the name, not a substitute: a row with only a user name still
// gives the dash. With both, "Ada" and "ada" give "Ada @ada".
std::string creator(const nlohmann::json& row) {
    const std::string_view name = text_key(row, "creator_name"), user = text_key(row, "creator_username");
    if (name.empty()) return "\u2014";
    if (user.empty()) return std::string(name);
    return fmt::format("{} @{}", name, user);
}

// The name is copied into the confirmation, because text_key returns a view into the row and the
// confirmation outlasts this call.
void ask_delete(app::App& app, const nlohmann::json& row, std::int32_t id) {
    app.admin_confirm = app::admin_confirm::DeleteRoom{std::string(text_key(row, "name")), id};
}

void room_table(app::App& app, const std::vector<nlohmann::json>& list, const Online& online) {
    const theme::Palette& p = theme::active();
    // The fixed columns add up to 460 and the two shares split the rest. In 1000 points that is
    // 1000 - 32 - 460 = 508, so 254 each; below 712 the table stops shrinking.
    static constexpr Column k_columns[] = {{"ID", 70},       {"Name", 0.5f},       {"Type", 100}, {"Capacity", 96},
                                           {"Online", 90},   {"Created by", 0.5f}, {"", 104}};
    const Grid g = table(k_columns, list.size(), 64);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The grid names the rows in view. When the table lies outside the clip rectangle both ends
    // are 0 and nothing is drawn.
    for (std::size_t i = g.first; i < g.end; ++i) {
        const nlohmann::json& row = list[i];
        const RowId id = row_id(row, "id");
        const std::int64_t capacity = int_key(row, "max_capacity").value_or(0);
        cell_text(g.cell(i, 0), fmt::format("#{}", id.shown), p.text_faint, 14, 400);
        cell_text(g.cell(i, 1), text_key(row, "name"), p.text, 14.5f, 500);
        const ImRect type = g.cell(i, 2);
        if (is_public(row))
            badge(dl, "Public", p.success_soft, p.success, type.Min.x, type.GetCenter().y);
        else
            badge(dl, "Private", p.danger_soft, p.danger, type.Min.x, type.GetCenter().y);
        cell_text(g.cell(i, 3), fmt::format("{}", capacity), p.text, 14, 400);
        cell_text(g.cell(i, 4), fmt::format("{} / {}", online_in(online, id.shown), capacity), p.text, 14, 400);
        cell_text(g.cell(i, 5), creator(row), p.text_faint, 13.5f, 400);
        // Delete needs an explicit true: a missing can_delete, or one of another type, leaves the
        // cell empty. Skipping ahead is fine here because this is the row's last cell.
        if (!bool_is(row, "can_delete", true) || !id.target) continue;
        ImGui::PushID(static_cast<int>(i));
        // Keyed by the position in the list rather than by the room's id, so rows whose ids do not
        // read, and all show 0, still have separate controls.
        in_cell(kit::id_of(kit::id_of("admin-room-actions"), "", static_cast<std::int64_t>(i)), g.cell(i, 6), kit::RowLayout::RightToLeft, 6, [&] {
            if (kit::danger("Delete", false, 36, 0).clicked) ask_delete(app, row, *id.target);
        });
        ImGui::PopID();
    }
}

// Every row is passed to card, which skips the body of those out of view. The card's key is the
// list position, so the remembered height belongs to the position and is measured again whenever
// the card is drawn.
void room_cards(app::App& app, const std::vector<nlohmann::json>& list, const Online& online) {
    const theme::Palette& p = theme::active();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& row = list[i];
        const RowId id = row_id(row, "id");
        if (i > 0) kit::space(10);
        card(kit::id_of(kit::id_of("admin-room-card"), "", static_cast<std::int64_t>(i)), [&] {
            card_head(kit::id_of("admin-room-card-head"), text_key(row, "name"), id.shown);
            kit::space(4);
            const std::string_view name = text_key(row, "creator_name");
            kit::wrapped_label(fmt::format("{} \u00b7 {} / {} online \u00b7 {}", is_public(row) ? "Public" : "Private",
                                           online_in(online, id.shown), int_key(row, "max_capacity").value_or(0),
                                           name.empty() ? std::string_view("\u2014") : name),
                               p.text_faint, 12.5f, kit::available().x);
            // The same two conditions as in the table; keep them in step so that both layouts
            // offer Delete for the same rooms.
            if (bool_is(row, "can_delete", true) && id.target) {
                kit::space(8);
                if (kit::danger("Delete", false, 34, 0).clicked) ask_delete(app, row, *id.target);
            }
        });
    }
}

}  // namespace

void rooms(app::App& app, bool phone) {
    const std::vector<nlohmann::json>& list = app.admin_rooms;
    title("Rooms", list.size());
    if (list.empty()) return empty("No rooms.");
    // Counted once per frame for the whole list, which saves a scan of the active rows for each
    // room.
    const Online online = online_counts(app.admin_active);
    if (phone)
        room_cards(app, list, online);
    else
        room_table(app, list, online);
}

}  // namespace tarnwick::ui::admin
