// The account button at the right end of the top bar and the menu it
// opens: profile and settings, the administration panel for
// administrators, sign-out.
#include <optional>
#include <string>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/home/home.hpp"
#include "kit/avatars.hpp"
#include "kit/cards.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/menu_row.hpp"
#include "kit/overlay.hpp"
#include "kit/raised.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "ui/pictures.hpp"

namespace tarnwick::ui::home {
namespace {

// The popup's outer width; the content gets 12 less, 6 of margin on each side.
constexpr float k_menu_width = 230;

enum class Choice { None, Settings, Admin, SignOut };

bool is_admin(const app::App& app) { return app.me && (app.me->role == "admin" || app.me->role == "superadmin"); }

// Draws the rows and only reports the choice; account_menu() applies it after the popup has ended,
// so the whole menu is drawn from one state.
Choice menu_body(const app::App& app, const std::string& name) {
    const theme::Palette& p = theme::active();
    Choice chosen = Choice::None;
    // The vertical item spacing is zero here, so the gaps come from the explicit `space` calls.
    // The nested push gives the name and user name a gap of 1. Each push needs its pop before the
    // return, or the spacing leaks into whatever is drawn next.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    const float left = ImGui::GetCursorScreenPos().x, width = kit::available().x;
    kit::space(8);
    kit::begin_column(left + 11, width - 22);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 1});
    kit::text_line(name, p.text, 14.5f, 700, 200);
    if (app.me && app.me->username && !app.me->username->empty())
        kit::text_line("@" + *app.me->username, p.text_faint, 12.5f, 400, 200);
    ImGui::PopStyleVar();
    kit::end_column();
    kit::space(10);
    kit::rule();
    kit::space(2);
    if (kit::menu_row(icons::Icon::Settings, "Profile & settings")) chosen = Choice::Settings;
    // The role is tested first, so for other accounts the row is not even laid out.
    if (is_admin(app) && kit::menu_row(icons::Icon::Activity, "Admin Panel")) chosen = Choice::Admin;
    kit::rule();
    if (kit::menu_row(icons::Icon::Logout, "Sign out", true)) chosen = Choice::SignOut;
    ImGui::PopStyleVar();
    return chosen;
}

void apply(app::App& app, Choice chosen) {
    switch (chosen) {
        case Choice::None: return;
        case Choice::Settings: app.open_settings(); return;
        case Choice::Admin:
            // The panel replaces the settings and starts on the rooms tab whatever tab was used
            // last. All three lists are requested at each opening, not just the one for that tab.
            app.admin_open = true;
            app.settings_open = false;
            app.admin_tab = app::AdminTab::Rooms;
            for (const char* kind : {"rooms", "users", "active-users"})
                app.net.rest(net::Rest{net::Rest::AdminList{kind}});
            return;
        case Choice::SignOut: app.sign_out(); return;
    }
}

}  // namespace

// Draws the button and flips the remembered open flag. It shares no variable with account_menu():
// the two meet through the "menu-open" and "anchor" keys under the "account-button" id, so a
// change to a key or to that id must be made in both.
void account_button(app::App& app, bool compact) {
    const theme::Palette& p = theme::active();
    const std::string name = app.me ? app.me->name : "You";
    // A view into the string held by `app.me`, good only while that string is unchanged; it is
    // used within this call and not stored.
    std::optional<std::string_view> photo;
    if (app.me && app.me->photo_url) photo = *app.me->photo_url;
    std::string shown;
    float extra = 0;
    if (!compact) {
        shown = kit::fit(name, 14, 600, 160);
        extra = theme::layout_cached(theme::job(shown, p.text, 14, 600))->width + 9;
    }
    // 43 is 4 of inset, the 30 wide face and a gap of 9; then come the name with its own gap of 9,
    // the chevron's 15 and 10 at the end. A name 60 wide gives 43 + 69 + 25 = 137; compact gives
    // 43 + 25 - 4 = 64.
    const float width = 43 + extra + 15 + 10 - (compact ? 4.f : 0.f);
    const ImRect r = kit::row_item({width, 38});
    const kit::Id id = kit::id_of("account-button");
    const kit::Id open_key = kit::id_of(id, "menu-open");
    const bool open = kit::recall<bool>(open_key).value_or(false);
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, "Account"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const bool lit = resp.hovered || open;
    kit::fill_rect(dl, r, kit::k_pill, lit ? p.control_hover_bg : p.control_bg);
    kit::stroke_inside(dl, r, kit::k_pill, 1, lit ? p.border_strong : p.border);
    const float cy = r.GetCenter().y;
    const ImRect face({r.Min.x + 4, cy - 15}, {r.Min.x + 34, cy + 15});
    AppPictures pictures(app);
    kit::paint_avatar(pictures, dl, face, app.my_id, name, photo);
    // The chevron is 15 wide and placed by its centre, so 16.5 leaves a gap of 9 before it, after
    // the face or after the name.
    float chevron_x = face.Max.x + 16.5f;
    if (!compact) {
        const theme::Rect t = theme::paint_text(dl, theme::LEFT_CENTER, shown, p.text, {face.Max.x + 9, cy}, 14, 600);
        chevron_x = t.x1 + 16.5f;
    }
    kit::paint_icon(dl, kit::square_at({chevron_x, cy}, 15), icons::Icon::ChevronDown, p.text_faint);
    kit::hand_cursor_if_hovered(resp);

    // The flag was read before the click, so this frame's colours still show the old state.
    if (resp.clicked) kit::remember<bool>(open_key, !open);
    kit::remember_rect(kit::id_of(id, "anchor"), r);
}

void account_menu(app::App& app) {
    const kit::Id id = kit::id_of("account-button");
    const kit::Id open_key = kit::id_of(id, "menu-open");
    const auto anchor = kit::recall_rect(kit::id_of(id, "anchor"));
    // Without an anchor the button has not yet been laid out and there is nothing to place the
    // menu against.
    if (!kit::recall<bool>(open_key).value_or(false) || !anchor) return;
    const std::string name = app.me ? app.me->name : "You";
    const kit::Id menu = kit::id_of("account-menu");
    // The height comes from the area recorded for the popup; 200 stands in while there is none.
    const ImVec2 size{k_menu_width, kit::area_rect(menu) ? kit::area_rect(menu)->GetHeight() : 200.f};
    ImVec2 pos = kit::place_popup(*anchor, size);
    // Right-aligned with the button, which sits at the bar's right end.
    pos.x = std::max(ImGui::GetMainViewport()->Pos.x + 6, anchor->Max.x - k_menu_width);
    kit::Frame frame;
    frame.margin = kit::Margin::all(6);
    kit::begin_popup(menu, pos, frame);
    kit::paint_raised(kit::popup_look(12));
    kit::begin_column(ImGui::GetCursorScreenPos().x, k_menu_width - 12);
    const Choice chosen = menu_body(app, name);
    kit::end_column();
    // A close reported by the popup clears the same flag the button toggles; otherwise the menu
    // would be drawn again next frame.
    if (kit::end_popup(*anchor).close) kit::remember<bool>(open_key, false);
    apply(app, chosen);
}

}  // namespace tarnwick::ui::home
