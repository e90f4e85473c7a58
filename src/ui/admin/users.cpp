// The Users tab: the accounts with a search over name, user name and e-mail
// address, a download of an account's data, its deletion and, for a
// super-administrator, its role. Deleting and role changes only record the
// confirmation; the download asks where to save and starts at once.
#include <fmt/format.h>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/admin/admin.hpp"
#include "ui/admin/rows.hpp"
#include "ui/admin/table.hpp"
#include "ui/admin/user_search.hpp"
#include "kit/field.hpp"
#include "kit/input.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"

namespace tarnwick::ui::admin {
namespace {

// What the rows need to know of the signed-in account: its id, to recognise its own row, and
// whether it may change roles.
struct Me {
    std::optional<std::int32_t> id;
    bool superadmin = false;
};

// With nobody signed in the result has no id and no super-administrator rights, so the role
// controls are left out.
Me me_of(const app::App& app) {
    Me me;
    if (!app.me) return me;
    me.id = app.me->id;
    me.superadmin = app.me->role == "superadmin";
    return me;
}

// A missing, empty or non-text role counts as "user".
std::string_view role_of(const nlohmann::json& row) {
    const std::string_view role = text_key(row, "role");
    return role.empty() ? std::string_view("user") : role;
}

// The last branch takes "user" and any role not known here: the text is shown as it came, in
// neutral colours.
void role_badge(ImDrawList* dl, std::string_view role, float left, float cy) {
    const theme::Palette& p = theme::active();
    if (role == "admin")
        badge(dl, role, p.accent_soft, p.accent_text, left, cy);
    else if (role == "superadmin")
        badge(dl, role, p.warning_soft, p.warning, left, cy);
    else
        badge(dl, role, p.control_hover_bg, p.text_muted, left, cy);
}

// If no path comes back, nothing is sent. Otherwise the path moves into the request, which carries
// it along with the account's id.
void download(app::App& app, std::int32_t id) {
    auto path = app::App::export_target(fmt::format("tarnwick-data-{}.json", id));
    if (!path) return;
    app.net.rest(net::Rest{net::Rest::AdminExportUser{id, std::move(*path)}});
}

void search_row(app::App& app, bool phone) {
    const float width = phone ? kit::available().x : std::min(360.f, kit::available().x);
    const kit::Id id = kit::id_of("admin-user-search");
    // Escape while typing only leaves the field, not the page.
    const bool editing = ImGui::GetActiveID() == id;
    kit::begin_column(ImGui::GetCursorScreenPos().x, width);
    kit::field_with(id, app.admin_query, "Search by name or email\u2026", 44, icons::Icon::Search, 12);
    kit::end_column();
    if (editing) kit::take_key(id, ImGuiKey_Escape);
    kit::space(14);
}

// Without an id both buttons are drawn disabled and their keys are built on 0. The id is
// dereferenced only after a click, so a click must not be reported for a disabled button.
void data_buttons(app::App& app, std::optional<std::int32_t> id, std::string_view name, bool trash_first) {
    const kit::Id base = kit::id_of(kit::id_of("admin-user"), "", id.value_or(0));
    auto trash = [&] {
        if (small_icon(kit::id_of(base, "delete"), icons::Icon::Trash, true, "Delete account", id.has_value()).clicked)
            app.admin_confirm = app::admin_confirm::DeleteAccount{std::string(name), *id};
    };
    auto down = [&] {
        if (small_icon(kit::id_of(base, "download"), icons::Icon::Download, false, "Download their data",
                       id.has_value())
                .clicked)
            download(app, *id);
    };
    // The order of the calls follows the row's direction. The card lays out from the right and
    // takes the trash first, the table from the left and takes it last; either way the trash ends
    // up to the right of the download.
    if (trash_first) {
        trash();
        down();
    } else {
        down();
        trash();
    }
}

// Draws one table row per hit. The hits are positions in app.admin_users, so they must come from a
// search of that same list in its present state.
void user_table(app::App& app, std::span<const std::uint32_t> hits, const Me& me) {
    const theme::Palette& p = theme::active();
    static constexpr Column k_plain[] = {{"ID", 64},    {"Name", 0.3f}, {"Username", 0.25f}, {"Email", 0.45f},
                                         {"Role", 118}, {"Data", 92}};
    static constexpr Column k_super[] = {{"ID", 64},    {"Name", 0.3f},        {"Username", 0.25f}, {"Email", 0.45f},
                                         {"Role", 118}, {"Manage role", 152}, {"Data", 92}};
    // The super-administrator's columns have one more before the last, so the data column is found
    // from the count. Columns 0 to 4 are the same in both sets, which lets the cells below use
    // fixed numbers.
    const std::span<const Column> columns = me.superadmin ? std::span<const Column>(k_super) : k_plain;
    // In the plain set the fixed widths make 274, so 1000 points leave 1000 - 32 - 274 = 694 for
    // the shares: about 208 for the name, 174 for the user name and 312 for the e-mail address.
    const Grid g = table(columns, hits.size(), 56);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const std::size_t data_col = columns.size() - 1;
    for (std::size_t i = g.first; i < g.end; ++i) {
        const nlohmann::json& row = app.admin_users[hits[i]];
        const RowId id = row_id(row, "id");
        const std::string_view name = text_key(row, "name"), user = text_key(row, "username"),
                               email = text_key(row, "email");
        cell_text(g.cell(i, 0), fmt::format("#{}", id.shown), p.text_faint, 14, 400);
        cell_text(g.cell(i, 1), name, p.text, 14.5f, 500);
        cell_text(g.cell(i, 2), user.empty() ? std::string("\u2014") : fmt::format("@{}", user), p.text_muted, 13.5f,
                  400);
        cell_text(g.cell(i, 3), email.empty() ? std::string_view("\u2014") : email, p.text_muted, 13.5f, 400);
        const ImRect role = g.cell(i, 4);
        role_badge(dl, role_of(row), role.Min.x, role.GetCenter().y);
        // Scoped by the account's place in the full list rather than by the table row, so the
        // scope stays with the account while a query moves it up or down.
        ImGui::PushID(static_cast<int>(hits[i]));
        if (me.superadmin) {
            ImRect manage = g.cell(i, 5);
            // Leaves a gap before the data buttons: the column of 152 becomes 142, still enough
            // for the role button's greatest width of 140.
            manage.Max.x -= 10;
            in_cell(kit::id_of("admin-user-role"), manage, kit::RowLayout::LeftToRight, 6,
                    [&] { role_control(app, row, me.id, id.target, name); });
        }
        in_cell(kit::id_of("admin-user-data"), g.cell(i, data_col), kit::RowLayout::LeftToRight, 6,
                [&] { data_buttons(app, id.target, name, false); });
        ImGui::PopID();
    }
}

void user_card(app::App& app, const nlohmann::json& row, const Me& me) {
    const theme::Palette& p = theme::active();
    const RowId id = row_id(row, "id");
    const std::string_view name = text_key(row, "name"), user = text_key(row, "username"),
                           email = text_key(row, "email");
    card_head(kit::id_of("admin-user-card-head"), name, id.shown);
    kit::space(3);
    std::string second;
    if (!user.empty()) second = fmt::format("@{}", user);
    // The separator goes in only when a user name came before it, so an account with just an
    // e-mail address does not start with a dot.
    if (!email.empty()) second += (second.empty() ? "" : " \u00b7 ") + std::string(email);
    if (!second.empty()) kit::wrapped_label(second, p.text_faint, 12.5f, kit::available().x);
    kit::space(8);
    const std::string_view role = role_of(row);
    kit::begin_row(kit::id_of("admin-user-card-foot"), kit::RowLayout::LeftToRight, {8, 34});
    // badge allocates nothing, so its place is reserved here by its measured width, with 6 points
    // more than the row's own spacing.
    const ImRect spot = kit::row_item({badge_width(role) + 6, 34});
    role_badge(ImGui::GetWindowDrawList(), role, spot.Min.x, spot.GetCenter().y);
    if (me.superadmin) role_control(app, row, me.id, id.target, name);
    // Nested in the foot row and laid out from the right, so the buttons sit at the card's far
    // edge whatever the badge and the role control take up.
    kit::begin_row(kit::id_of("admin-user-card-controls"), kit::RowLayout::RightToLeft, {6, 34});
    user_controls(app, id.target, name);
    kit::end_row();
    kit::end_row();
}

}  // namespace

void user_controls(app::App& app, std::optional<std::int32_t> id, std::string_view name) {
    data_buttons(app, id, name, true);
}

void users(app::App& app, bool phone) {
    const std::vector<nlohmann::json>& list = app.admin_users;
    // The heading counts all accounts, not the ones the search keeps.
    title("Users", list.size());
    // Drawn before the search runs, so a letter typed in this frame already counts in the hits
    // below.
    search_row(app, phone);
    const std::span<const std::uint32_t> hits = search_users(list, app.admin_users_serial, app.admin_query);
    // Reached both when there are no accounts and when none match; the search field above stays,
    // so the query can still be changed.
    if (hits.empty()) return empty("No users found.");
    const Me me = me_of(app);
    if (!phone) return user_table(app, hits, me);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (i > 0) kit::space(10);
        const nlohmann::json& row = list[hits[i]];
        // Keyed by the account's place in the list, not among the hits, so the height a card
        // remembers stays with its account as the query changes.
        card(kit::id_of(kit::id_of("admin-user-card"), "", hits[i]), [&] { user_card(app, row, me); });
    }
}

}  // namespace tarnwick::ui::admin
