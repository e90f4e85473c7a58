// A super-administrator's role menu on a user row: the current role as a
// button and a menu of the three roles. Picking another role only records
// the change; the confirmation sends it. The menu is drawn after the page,
// in front of it, like the other menus of the screens.
#include <array>
#include <string>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/admin/admin.hpp"
#include "ui/admin/rows.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/menu_row.hpp"
#include "kit/overlay.hpp"
#include "kit/raised.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::admin {
namespace {

constexpr std::array<std::string_view, 3> k_roles{"user", "admin", "superadmin"};
constexpr float k_menu_width = 150;

// The open menu: the account it is for and the button it hangs under.
kit::Id menu_key() { return kit::id_of("admin-role-menu"); }
kit::Id anchor_key() { return kit::id_of(menu_key(), "anchor"); }

std::string_view role_of(const nlohmann::json& row) {
    const std::string_view text = text_key(row, "role");
    return text.empty() ? std::string_view("user") : text;
}

}  // namespace

void role_control(app::App&, const nlohmann::json& row, std::optional<std::int32_t> my_id,
                  std::optional<std::int32_t> id, std::string_view name) {
    const theme::Palette& p = theme::active();
    if (my_id && id && *my_id == *id) {
        kit::label("You", p.text_faint, 12.5f);
        return;
    }
    const std::string_view current = role_of(row);
    const kit::Id key = kit::id_of(kit::id_of("admin-role"), "", id.value_or(0));
    const ImRect r = kit::allocate({std::min(kit::available().x, 140.f), 34});
    const kit::Response resp = kit::interact(key, r, id ? kit::Sense::Click : kit::Sense::Hover,
                                             {kit::Role::Button, current, name}, id.has_value());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        const bool lit = id && resp.hovered;
        kit::fill_rect(dl, r, 8, lit ? p.control_hover_bg : p.control_bg);
        kit::stroke_inside(dl, r, 8, 1, lit ? p.border_strong : p.border);
        theme::paint_text(dl, theme::LEFT_CENTER, current, p.text, {r.Min.x + 12, r.GetCenter().y}, 14, 500);
        kit::paint_icon(dl, kit::square_at({r.Max.x - 16, r.GetCenter().y}, 13), icons::Icon::ChevronDown,
                        p.text_muted);
    }
    if (!id) return;
    kit::hand_cursor_if_hovered(resp);
    const auto open = kit::recall<std::int32_t>(menu_key());
    const bool mine = open && *open == *id;
    if (resp.clicked) {
        if (mine) {
            kit::forget(menu_key());
            return;
        }
        kit::remember<std::int32_t>(menu_key(), *id);
    } else if (!mine) {
        return;
    }
    // Kept fresh while the page scrolls.
    kit::remember_rect(anchor_key(), r);
}

void role_menu(app::App& app) {
    const auto open = kit::recall<std::int32_t>(menu_key());
    const auto anchor = kit::recall_rect(anchor_key());
    if (!open || !anchor) return;
    const nlohmann::json* row = nullptr;
    for (const auto& r : app.admin_users)
        if (int_key(r, "id") == std::optional<std::int64_t>(*open)) row = &r;
    // The account went away with a reloaded list, or the tab is no longer shown.
    if (!row || app.admin_tab != app::AdminTab::Users) {
        kit::forget(menu_key());
        return;
    }
    const std::string_view current = role_of(*row);
    std::optional<std::string_view> picked;
    kit::Frame frame;
    frame.margin = kit::Margin::all(6);
    kit::begin_popup(menu_key(), {anchor->Min.x, anchor->Max.y + 4}, frame);
    kit::paint_raised(kit::popup_look(12));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    kit::begin_column(ImGui::GetCursorScreenPos().x, k_menu_width - 12);
    for (std::string_view role : k_roles) {
        const auto icon = role == current ? std::optional(icons::Icon::Check) : std::nullopt;
        if (kit::menu_row(icon, role)) picked = role;
    }
    kit::end_column();
    ImGui::PopStyleVar();
    if (kit::end_popup(*anchor).close) kit::forget(menu_key());
    if (picked && *picked != current)
        app.admin_confirm =
            app::admin_confirm::Role{std::string(text_key(*row, "name")), std::string(*picked), *open};
}

}  // namespace tarnwick::ui::admin
