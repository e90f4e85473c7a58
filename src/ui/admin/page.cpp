// The page around the lists: the phone layout (header bar, tab strip, one
// scrolling column) and the desktop layout (sidebar with the navigation and
// its foot, a main area that scrolls both ways), and the way back.
#include <array>
#include <cmath>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/admin/admin.hpp"
#include "kit/buttons.hpp"
#include "kit/cards.hpp"
#include "kit/input.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/scroll.hpp"
#include "kit/segmented.hpp"
#include "kit/shapes.hpp"
#include "kit/tool_ink.hpp"

namespace tarnwick::ui::admin {
namespace {

// The sidebar's inner edges are written out as 228 and 224, which is this width less margins of 12
// and 16; change them together.
constexpr float k_sidebar = 240;

struct Nav {
    app::AdminTab tab;
    icons::Icon icon;
    std::string_view label;
};
// The order must match `tab_index`, since `phone_page` turns a picked segment's index back into a
// tab through this array.
constexpr std::array<Nav, 3> k_nav{{
    {app::AdminTab::Rooms, icons::Icon::Home, "Rooms"},
    {app::AdminTab::Users, icons::Icon::Users, "Users"},
    {app::AdminTab::Active, icons::Icon::Activity, "Active Users"},
}};

// Any value but Rooms and Users shows the Active Users tab.
std::size_t tab_index(app::AdminTab tab) {
    if (tab == app::AdminTab::Rooms) return 0;
    if (tab == app::AdminTab::Users) return 1;
    return 2;
}

// The tab is part of the id, so Dear ImGui keeps a separate scroll position for each tab.
kit::Id scroll_id(const char* word, app::AdminTab tab) {
    return kit::id_of(kit::id_of(word), "tab", static_cast<std::int64_t>(tab));
}

void nav_row(app::App& app, const Nav& nav) {
    const theme::Palette& p = theme::active();
    // Compared through `tab_index` rather than directly, so the highlighted row agrees with the
    // body `content` picks, even for a tab value not listed in `k_nav`.
    const bool selected = tab_index(app.admin_tab) == tab_index(nav.tab);
    const ImRect r = kit::allocate({kit::available().x, 42});
    const kit::Response resp = kit::interact(kit::id_of(kit::id_of("admin-nav"), nav.label), r, kit::Sense::Click,
                                             {kit::Role::Tab, nav.label, selected ? "selected" : ""});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected) {
        kit::fill_rect(dl, r, 12, p.accent_soft);
        // The accent bar is the full rounded row painted again but clipped to its leftmost 3
        // points, so it follows the corners of radius 12 instead of sticking out of them.
        kit::Clip clip(dl, ImRect(r.Min, {r.Min.x + 3, r.Max.y}));
        kit::fill_rect(dl, r, 12, p.accent_line);
    } else if (resp.hovered) {
        kit::fill_rect(dl, r, 12, p.control_bg);
    }
    const kit::Rgba ink = selected ? p.text : p.text_muted;
    const float cy = r.GetCenter().y;
    kit::paint_icon(dl, kit::square_at({r.Min.x + 22, cy}, 16), nav.icon, ink);
    theme::paint_text(dl, theme::LEFT_CENTER, nav.label, ink, {r.Min.x + 40, cy}, 14.5f, selected ? 600 : 500);
    kit::hand_cursor_if_hovered(resp);
    // Takes effect after this row was painted: its highlight follows on the next frame, while the
    // main area, drawn later, shows the new tab at once.
    if (resp.clicked) app.admin_tab = nav.tab;
    kit::space(4);
}

// Splits the strip into a navigation region and a foot of 124 points. The foot's region runs from
// 108 to 16 above the bottom, 92 high, which holds two buttons of 38 with 8 between them (84).
void sidebar(app::App& app, const ImRect& R) {
    const theme::Palette& p = theme::active();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImRect strip(R.Min, {R.Min.x + k_sidebar, R.Max.y});
    dl->AddRectFilled(strip.Min, strip.Max, kit::to_draw(p.surface));
    dl->AddRectFilled({strip.Max.x - 1, strip.Min.y}, strip.Max, kit::to_draw(p.border));

    kit::begin_region(kit::id_of("admin-sidebar"), ImRect({R.Min.x + 12, R.Min.y}, {R.Min.x + 228, R.Max.y - 124}));
    // With no vertical item spacing, the gaps are exactly the amounts passed to `kit::space`.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    kit::space(22);
    const float left = ImGui::GetCursorScreenPos().x;
    kit::begin_column(left + 8, kit::available().x - 16);
    kit::label("Admin Panel", p.accent_text, 17, 700);
    kit::space(3);
    kit::text_line(app.me ? app.me->name : std::string(), p.text_faint, 12.5f, 400, kit::available().x);
    kit::end_column();
    // The column was inset by 8; going back to the saved left edge lets the rule and the
    // navigation rows start at the region's edge.
    ImGui::SetCursorScreenPos({left, ImGui::GetCursorScreenPos().y});
    kit::space(18);
    kit::rule();
    kit::space(12);
    for (const Nav& nav : k_nav) nav_row(app, nav);
    ImGui::PopStyleVar();
    kit::end_region();

    dl->AddRectFilled({R.Min.x + 16, R.Max.y - 124}, {R.Min.x + 224, R.Max.y - 123}, kit::to_draw(p.border));
    kit::begin_region(kit::id_of("admin-sidebar-foot"), ImRect({R.Min.x + 16, R.Max.y - 108}, {R.Min.x + 224, R.Max.y - 16}));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 8});
    const float w = kit::available().x;
    if (kit::secondary(icons::Icon::Back, "Dashboard", true, 38, w, p.text).clicked) app.admin_open = false;
    if (kit::secondary(std::nullopt, "Sign out", true, 38, w, p.text).clicked) {
        app.admin_open = false;
        app.sign_out();
    }
    ImGui::PopStyleVar();
    kit::end_region();
}

// The main area scrolls both ways: the tables keep their least widths.
void main_area(app::App& app, const ImRect& R) {
    const ImRect area({R.Min.x + k_sidebar, R.Min.y}, R.Max);
    // A window no wider than the sidebar leaves nothing to draw. `BeginChild` would read a width
    // of zero or less as relative to the remaining space, and leaving before `begin_region` keeps
    // the begin and end calls paired.
    if (area.GetWidth() <= 0) return;
    kit::begin_region(kit::id_of("admin-main"), area);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::BeginChild(scroll_id("admin", app.admin_tab), area.GetSize(), ImGuiChildFlags_None,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Takes off a margin of 34 on each side: 1000 available gives a column of 932, and anything
    // under 68 gives 0 instead of a negative width.
    const float width = std::max(0.f, ImGui::GetContentRegionAvail().x - 68);
    kit::space(28);
    kit::begin_column(at.x + 34, width);
    content(app, false);
    const ImRect body = kit::end_column();
    // The margins at the end of both directions belong to the scrolled extent.
    ImGui::SetCursorScreenPos({at.x, ImGui::GetCursorScreenPos().y});
    // Measured from the body's actual right edge, as a table may be wider than the column. A body
    // 1100 wide ends 1134 from `at.x`, so 1168 is reserved.
    kit::allocate({body.Max.x - at.x + 34, 28});
    // Pushed inside the child, so popped before `EndChild`; the window padding was pushed outside
    // it and is popped after.
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    kit::end_region();
}

}  // namespace

// The two top panels come before the central body, which takes the space they leave. The response
// of the back button is kept and acted on last, once every region has been closed.
void phone_page(app::App& app) {
    const theme::Palette& p = theme::active();
    kit::begin_panel(kit::id_of("admin-header"), kit::Side::Top, kit::page_bar());
    kit::begin_row(kit::id_of("admin-header-row"), kit::RowLayout::LeftToRight, {-1, 52});
    const kit::Response back = kit::tool_ink(icons::Icon::Back, false, std::nullopt, 36, p.text_muted);
    kit::hover_text(back, "Back");
    kit::label("Admin Panel", p.text, 16, 700);
    kit::end_row();
    kit::end_panel();

    kit::begin_panel(kit::id_of("admin-tabs"), kit::Side::Top, kit::Frame{.margin = {12, 12, 10, 10}});
    // Must list the tabs in the order of `k_nav`, because the picked index is looked up there.
    const std::array<kit::Segment, 3> segments{{
        {"Rooms", 0, icons::Icon::Home},
        {"Users", 0, icons::Icon::Users},
        {"Active", 0, icons::Icon::Activity},
    }};
    // Handled before the body is drawn, so the scroll id and the content below already belong to
    // the new tab.
    if (auto picked = kit::segmented(segments, tab_index(app.admin_tab), 40, 13)) app.admin_tab = k_nav[*picked].tab;
    kit::end_panel();

    kit::begin_central(kit::id_of("admin-phone-body"));
    kit::begin_scroll(scroll_id("admin-phone", app.admin_tab));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    const float left = ImGui::GetCursorScreenPos().x;
    kit::space(4);
    // Insets the content by 12 on both sides, never below a width of 0.
    kit::begin_column(left + 12, std::max(0.f, kit::available().x - 24));
    content(app, true);
    kit::end_column();
    ImGui::SetCursorScreenPos({left, ImGui::GetCursorScreenPos().y});
    kit::allocate({1, 20});
    ImGui::PopStyleVar();
    kit::end_scroll();
    kit::end_central();
    if (back.clicked) app.admin_open = false;
}

void desktop_page(app::App& app) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size = kit::available();
    // Fixed before anything is drawn: the sidebar moves the cursor, and both halves have to be
    // placed from the same rectangle.
    const ImRect R(at, {at.x + size.x, at.y + size.y});
    sidebar(app, R);
    main_area(app, R);
}

void content(app::App& app, bool phone) {
    switch (tab_index(app.admin_tab)) {
        case 0: rooms(app, phone); break;
        case 1: users(app, phone); break;
        default: active(app, phone); break;
    }
}

void page(app::App& app) {
    if (app.narrow)
        phone_page(app);
    else
        desktop_page(app);
    // Runs after the layout so that the menu lies in front of it, and before the Escape check so
    // that an open menu gets the key first.
    role_menu(app);
    // Escape leaves the page, unless a confirmation is up (it takes Escape
    // itself) or a menu or field on the page already took the press.
    if (app.admin_open && !app.admin_confirm && kit::key_pressed(ImGuiKey_Escape)) app.admin_open = false;
}

}  // namespace tarnwick::ui::admin
