/*
 * Builds, keeps and draws the room's member list. member_rows turns the records in app into sorted
 * rows, and kept_member_rows makes them again only when a number folded from the same inputs
 * changes. members_panel takes those rows, lays out the ones in view and collects at most one
 * action of each kind from member_row. The actions run after the list is drawn. The sort and the
 * panel depend on each other: the count of online members is found by searching rows that must
 * have the online ones first.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "base/repaint.hpp"
#include "protocol/ids.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/conversation/pictures.hpp"
#include "ui/details/details.hpp"
#include "kit/buttons.hpp"
#include "kit/fold.hpp"
#include "kit/interact.hpp"
#include "kit/keep.hpp"
#include "kit/layout.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui {
namespace {

constexpr float k_row = 54;

// Paints a label as wide as its text plus 12 and puts its right edge in right, from where the
// caller goes on. The caller may pass the same variable for the start and for right, since the
// start comes in by value.
void chip(ImDrawList* dl, ImVec2 left_centre, std::string_view text, float& right) {
    const theme::Palette& p = theme::active();
    auto g = theme::layout_cached(theme::job(text, p.accent_text, 10.5f, 700));
    const ImRect r({left_centre.x, left_centre.y - 8.5f}, {left_centre.x + g->width + 12, left_centre.y + 8.5f});
    kit::fill_rect(dl, r, 6, p.accent_wash);
    kit::stroke_inside(dl, r, 6, 1, p.accent_soft);
    theme::paint_galley(dl, *g, {r.GetCenter().x - g->width * 0.5f, r.GetCenter().y - g->height * 0.5f});
    right = r.Max.x;
}

// Kept apart from paint_mute because the button's place must be known before the row's own click
// area is made, while its paint has to come after the row's background.
kit::Response mute_sense(const ImRect& r, std::int32_t id, bool muted) {
    return kit::interact(kit::id_of(kit::id_of("mute-member"), std::to_string(id)), r, kit::Sense::Click,
                         {kit::Role::Button, muted ? "Unmute" : "Mute"});
}

void paint_mute(ImDrawList* dl, const kit::Response& resp, bool muted) {
    const theme::Palette& p = theme::active();
    kit::Rgba ink = p.text_faint;
    if (muted) {
        kit::fill_rect(dl, resp.rect, 8, p.danger_soft);
        ink = p.danger;
    } else if (resp.hovered) {
        kit::fill_rect(dl, resp.rect, 8, p.control_hover_bg);
        ink = p.text;
    }
    kit::paint_icon(dl, kit::square_at(resp.rect.GetCenter(), 16), icons::Icon::Mute, ink);
    kit::hover_text(resp, muted ? "Unmute" : "Mute");
    kit::hand_cursor_if_hovered(resp);
}

enum class RowClick { None, Row, Mute };

// Draws one row and says what was clicked. The order is: take the space, set up the mute button,
// then the row's click area, then paint from back to front.
RowClick member_row(app::App& app, const MemberRow& row, bool mine) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({kit::available().x, k_row});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return RowClick::None;
    const std::string key = fmt::format("db-{}", row.id);
    const bool muted = app.muted.contains(key);
    const float cy = r.GetCenter().y;
    // Tested against the whole row by position, since resp doesn't cover the mute button: with
    // resp alone the row would lose its highlight when the pointer moved onto the button.
    const bool inside = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                        r.Contains(ImGui::GetIO().MousePos);
    std::optional<kit::Response> mute;
    // Nobody gets a mute button on their own row. For others it shows when they are muted, when
    // the pointer is on the row, or always on a narrow window.
    if (!mine && (muted || inside || app.narrow)) mute = mute_sense(kit::square_at({r.Max.x - 30, cy}, 30), row.id, muted);
    // Where the mute button stands it alone takes the pointer.
    const ImRect hit(r.Min, {mute ? mute->rect.Min.x : r.Max.x, r.Max.y});
    const kit::Response resp = kit::interact(kit::id_of(kit::id_of("member-row"), key), hit, kit::Sense::Click,
                                             {kit::Role::Button, row.name});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (inside || resp.hovered) kit::fill_rect(dl, r, 12, p.control_bg);
    const ImRect face({r.Min.x + 8, cy - 17}, {r.Min.x + 42, cy + 17});
    std::optional<std::string_view> photo;
    if (row.photo) photo = *row.photo;
    kit::paint_avatar(chat::avatar_pictures(app), dl, face, key, row.name, photo);
    const ImVec2 dot{face.Max.x - 4.5f, face.Max.y - 4.5f};
    dl->AddCircleFilled(dot, 5.5f, kit::to_draw(p.popup_bg), 16);
    dl->AddCircleFilled(dot, 3.8f, kit::to_draw(row.online ? p.success : p.offline), 16);
    const float left = face.Max.x + 11;
    float right = r.Max.x - 8;
    if (mute) {
        paint_mute(dl, *mute, muted);
        // The texts end before the button, so a name is cut shorter while the button shows.
        right = mute->rect.Min.x - 6;
    }
    const float column = std::max(0.f, right - left);
    // With neither a chip nor a handle the name moves to the middle of the row instead of leaving
    // an empty second line.
    const bool second = row.chip || !row.handle.empty();
    const std::string name = kit::fit(row.name, 14.5f, 500, column);
    theme::paint_text(dl, theme::LEFT_CENTER, name, row.online ? p.text : p.text_muted,
                      {left, second ? cy - 9 : cy}, 14.5f, 500);
    float x = left;
    if (row.chip) {
        chip(dl, {x, cy + 10}, *row.chip, x);
        x += 6;
    }
    // A chip can use up the whole line; the handle is then left out, and fit never gets a negative
    // width.
    if (!row.handle.empty() && x < right) {
        const std::string handle = kit::fit(row.handle, 12.5f, 400, right - x);
        theme::paint_text(dl, theme::LEFT_CENTER, handle, p.text_faint, {x, cy + 10}, 12.5f, 400);
    }
    kit::hand_cursor_if_hovered(resp);
    // An unmuted row's button comes and goes with the pointer on a wide window, so another frame
    // is asked for while the pointer is inside.
    if (inside && !mine && !muted) repaint::request();
    if (mute && mute->clicked) return RowClick::Mute;
    return resp.clicked ? RowClick::Row : RowClick::None;
}

}  // namespace

// room_id only picks the owner; the members are those in app.members. Work is done on rows in
// record order, and the sort moves indices, so the lowered names stay matched to their rows.
std::vector<MemberRow> member_rows(const app::App& app, std::int32_t room_id) {
    const auto me = protocol::numeric_id(app.my_id);
    std::optional<std::int32_t> owner;
    for (const auto& r : app.rooms)
        if (r.id == room_id) {
            owner = r.owner_id;
            break;
        }
    // The first record of an id says whether that member is online.
    std::unordered_map<std::int32_t, bool> first_online;
    // emplace leaves an id that is already there alone, so with two records of one id, offline
    // then online, both rows come out offline.
    for (const auto& m : app.members) first_online.emplace(m.id, m.online);
    std::vector<MemberRow> rows;
    rows.reserve(app.members.size());
    for (const auto& m : app.members) {
        MemberRow row;
        const std::string key = fmt::format("db-{}", m.id);
        const std::string known = app.contact_name(key);
        // Getting the key itself back counts as having no name for this member, and the record's
        // name is used.
        row.name = known != key ? known : m.name;
        if (m.username) row.handle = "@" + *m.username;
        row.photo = m.photo_url;
        // The owner's chip wins: an owner who is also an admin shows "Owner".
        if (owner && *owner == m.id) row.chip = "Owner";
        else if (m.role && (*m.role == "superadmin" || *m.role == "admin")) row.chip = "Admin";
        row.id = m.id;
        // The signed-in user counts as online whatever the record says.
        row.online = (me && *me == m.id) || first_online[m.id];
        rows.push_back(std::move(row));
    }
    std::vector<std::string> lowered;
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        order[i] = i;
        lowered.push_back(app::unicode_lower(rows[i].name));
    }
    // Online "bo" comes before online "Cy" because the case is lowered first, and both come before
    // an offline "Al". The stable sort leaves equal names in record order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rows[a].online != rows[b].online) return rows[a].online;
        return lowered[a] < lowered[b];
    });
    std::vector<MemberRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

namespace {

// What the rows are made of, folded into one number.
std::uint64_t rows_made_of(const app::App& app, std::int32_t room_id) {
    kit::Fold f;
    f.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(room_id)));
    f.add(std::string_view(app.my_id));
    for (const auto& r : app.rooms)
        if (r.id == room_id) {
            // A room without an owner folds in 4294967296 and owner 0 folds in 1, so the two
            // differ.
            f.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.owner_id.value_or(-1))) + 1);
            break;
        }
    for (const auto& m : app.members) {
        // The id moves up one bit to leave the lowest for presence: id 5 gives 11 when online and
        // 10 when offline.
        f.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(m.id)) << 1 | (m.online ? 1 : 0));
        f.add(std::string_view(m.name));
        f.add(m.role);
        f.add(m.photo_url);
        f.add(m.username);
    }
    f.add(app.members.size());
    // The names a member may be shown by instead of the record's.
    for (const auto& r : app.contact_rows) {
        f.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.user_id)));
        f.add(std::string_view(r.status));
        f.add(r.nickname);
    }
    f.add(app.contact_rows.size());
    for (const auto& c : app.contacts) {
        f.add(std::string_view(c.peer_id));
        f.add(std::string_view(c.name));
    }
    f.add(app.contacts.size());
    return f.value;
}

// The kept rows with the number they were made from. The number is empty before the first build,
// which makes the first comparison fail and the rows get built.
struct KeptRows {
    std::optional<std::uint64_t> made_of;
    std::vector<MemberRow> rows;
};

}  // namespace

// The returned reference points into the kept state: a later call that finds a change replaces the
// rows behind it.
const std::vector<MemberRow>& kept_member_rows(const app::App& app, std::int32_t room_id) {
    KeptRows& kept = kit::keep<KeptRows>(kit::id_of(kit::id_of("members"), "rows"));
    const std::uint64_t made_of = rows_made_of(app, room_id);
    if (kept.made_of != made_of) {
        kept.rows = member_rows(app, room_id);
        kept.made_of = made_of;
    }
    return kept.rows;
}

void members_panel(app::App& app, const std::vector<MemberRow>& rows) {
    const theme::Palette& p = theme::active();
    // Online rows come first.
    const auto offline = std::partition_point(rows.begin(), rows.end(), [](const MemberRow& r) { return r.online; });
    const auto online = static_cast<std::size_t>(offline - rows.begin());
    if (panel_heading_with(icons::Icon::Users, "Members", false, 0, fmt::format("{}/{}", online, rows.size())))
        app.details_open = false;
    const auto me = protocol::numeric_id(app.my_id);
    kit::ScrollOptions scroll;
    // 64 points are left for what follows the list, within limits: 500 available gives 436, 150
    // gives 120 and 900 gives 520.
    scroll.max_height = std::clamp(kit::available().y - 64, 120.f, 520.f);
    scroll.shrink = true;
    kit::begin_scroll(kit::id_of("members"), scroll);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 2});
    // Points into rows, so the rows must stay unchanged until the profile card is opened below.
    std::optional<std::pair<const MemberRow*, ImRect>> open;
    std::optional<std::string> mute;
    // Only the rows in view are laid out; the others are the space they take.
    constexpr float k_stride = k_row + 2;
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    const float y0 = ImGui::GetCursorScreenPos().y;
    const std::size_t n = rows.size();
    // The row at screen height y, held between 0 and n. y0 is the top of the list's content, which
    // lies above the clip once scrolled: 300 points down is 300 / 56, so row 5.
    const auto row_at = [&](float y) {
        return static_cast<std::size_t>(std::clamp(std::floor((y - y0) / k_stride), 0.f, static_cast<float>(n)));
    };
    // One past the row at the lower edge, so a partly visible row is drawn. With no rows both are
    // 0. last never falls below first or exceeds n, which keeps the unsigned n - last from
    // wrapping.
    const std::size_t first = row_at(clip.Min.y), last = std::max(first, std::min(n, row_at(clip.Max.y) + 1));
    // Five skipped rows take 5 * 56 - 2 = 278 points, and the item spacing adds the missing 2, so
    // row 5 starts at 280 just as if the others had been drawn.
    if (first > 0) ImGui::Dummy({1, static_cast<float>(first) * k_stride - 2});
    for (std::size_t i = first; i < last; ++i) {
        const MemberRow& row = rows[i];
        // Read before member_row, which moves the cursor on. The rectangle made from it is the
        // avatar's: half of 54 less 17 is 10 below the top.
        const ImVec2 top = ImGui::GetCursorScreenPos();
        const RowClick clicked = member_row(app, row, me && *me == row.id);
        if (clicked == RowClick::Row) open = {&row, ImRect({top.x + 8, top.y + 10}, {top.x + 42, top.y + 44})};
        if (clicked == RowClick::Mute) mute = fmt::format("db-{}", row.id);
    }
    if (last < n) ImGui::Dummy({1, static_cast<float>(n - last) * k_stride - 2});
    ImGui::PopStyleVar();
    kit::end_scroll();
    kit::space(10);
    if (kit::secondary(icons::Icon::UserPlus, "Invite people", true, 40, kit::available().x, p.text).clicked)
        app.invite_open = true;
    // Mute and profile wait until the loop and the scroll area are done, so nothing in app changes
    // halfway through the list.
    if (mute) app.toggle_mute_user(*mute);
    if (open) {
        const MemberRow& row = *open->first;
        // The row holds only a chip, so the role is looked up in the records. The first one with
        // this id counts, and the role stays empty when there is none.
        std::string role;
        for (const auto& m : app.members)
            if (m.id == row.id) {
                role = m.role.value_or("");
                break;
            }
        const ImRect& a = open->second;
        app.open_profile_card(fmt::format("db-{}", row.id), {a.Min.x, a.Min.y, a.Max.x, a.Max.y}, row.name, row.photo,
                              role);
    }
}

}  // namespace tarnwick::ui
