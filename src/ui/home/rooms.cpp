// The dashboard's Rooms card: heading with "Create Room", the room search
// field and the scrolled list of rooms.
#include <algorithm>
#include <optional>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/home/home.hpp"
#include "ui/home/row_parts.hpp"
#include "ui/home/rows.hpp"
#include "kit/buttons.hpp"
#include "kit/cards.hpp"
#include "kit/field.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/new_chip.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::home {
namespace {

// Draws one room in the rectangle it is given and returns whether it was clicked. The id is built
// from the room's id, so a row keeps its identity when the list is filtered or reordered.
bool room_row(const ImRect& r, const protocol::RoomInfo& room) {
    const theme::Palette& p = theme::active();
    const kit::Id id = kit::id_of(kit::id_of("room-row"), "room", room.id);
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, room.name});
    // The interaction is registered before this test, so a row outside the view still reports its
    // response and skips just the painting.
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return resp.clicked;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::fill_rect(dl, r, 12, resp.hovered ? p.control_hover_bg : p.control_bg);
    kit::stroke_inside(dl, r, 12, 1, resp.hovered ? p.border_strong : p.border);
    const float cy = r.GetCenter().y;
    // Hovering moves the tile 3 to the right. The name follows, since its left edge is taken from
    // the tile.
    const float tile_left = r.Min.x + 14 + (resp.hovered ? 3.f : 0.f);
    const ImRect tile({tile_left, cy - 19}, {tile_left + 38, cy + 19});
    kit::fill_rect(dl, tile, 8, p.accent_soft);
    kit::paint_icon(dl, kit::square_at(tile.GetCenter(), 17), icons::Icon::Users, p.accent_text);

    // `right` is the free edge that moves inwards as the time, the dot and the chip are placed;
    // each one present pushes the next further left. With r.Max.x = 500, no time and an unread
    // room, the dot is centred at 482 and the edge moves from 486 to 468.
    float right = r.Max.x - 14;
    const std::string when = kit::list_time(room.last_activity);
    if (!when.empty()) {
        const theme::Rect t = theme::paint_text(dl, theme::RIGHT_CENTER, when, p.text_faint, {right, cy}, 12, 400);
        right = t.x0 - 12;
    }
    if (room.unread) {
        room_unread_dot(dl, kit::id_of(kit::id_of("unread-dot"), "room", room.id), {right - 4, cy});
        right -= 18;
    }
    if (room.is_new) right = kit::paint_new_chip(dl, right, cy) - 10;
    const float name_left = tile.Max.x + 12;
    // The name is cut to what is left between tile and edge. The floor of 30 keeps the width
    // positive when the row is too narrow for everything.
    const std::string name = kit::fit(room.name, 15, 600, std::max(right - name_left, 30.f));
    theme::paint_text(dl, theme::LEFT_CENTER, name, p.text, {name_left, cy}, 15, 600);
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

// The line of an empty list, centred in a full-width row 50 high.
void empty_line(std::string_view text) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({kit::available().x, 50});
    kit::interact(kit::auto_id(text), r, kit::Sense::Hover, {kit::Role::Label, text});
    if (ImGui::IsRectVisible(r.Min, r.Max))
        theme::paint_text(ImGui::GetWindowDrawList(), theme::CENTER_CENTER, text, p.text_faint, r.GetCenter(), 13.5f,
                          400);
}

}  // namespace

// Lays out the card from top to bottom and acts on clicks at the end. Item spacing is set to zero
// first, so the vertical gaps are those of the explicit space calls.
void rooms(app::App& app) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    kit::begin_row(kit::id_of("dash-rooms-header"), kit::RowLayout::LeftToRight, {-1, 32});
    kit::card_heading(icons::Icon::Globe, "Rooms");
    // A second row inside the heading's row fills from the right end, which puts the button
    // opposite the heading. The inner row has to be closed before the outer one.
    kit::begin_row(kit::id_of("dash-rooms-actions"), kit::RowLayout::RightToLeft, {-1, 32});
    const bool create = kit::primary(icons::Icon::Plus, "Create Room", false, 32, 0).clicked;
    kit::end_row();
    kit::end_row();
    kit::space(14);
    kit::field_with(kit::id_of("dash-room-search"), app.room_query, "Search rooms by name…", 42, icons::Icon::Search,
                    kit::k_pill);
    kit::space(14);
    // Asked for after the search field has run, so an edit made this frame already counts. `shown`
    // must stay alive while the rows are drawn, because its pointers lead into its own results or
    // into `app.rooms`.
    const SearchedRooms shown = searched_rooms(app);
    kit::begin_scroll(kit::id_of("dash-rooms"));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 8});
    std::optional<protocol::RoomInfo> clicked;
    if (shown.rooms.empty()) {
        empty_line(shown.from_server ? "No rooms found." : "No rooms yet.");
    } else {
        if (shown.from_server) search_label();
        fixed_rows(shown.rooms.size(), 62, 8, [&](std::size_t i, const ImRect& r) {
            // The room is copied, so the click no longer depends on those pointers once the list
            // is done.
            if (room_row(r, *shown.rooms[i])) clicked = *shown.rooms[i];
        });
        kit::space(4);
    }
    ImGui::PopStyleVar();
    kit::end_scroll();
    ImGui::PopStyleVar();
    // Both actions wait until the scroll area and the style stack are closed, so changing the
    // app's state cannot disturb a list that is still being drawn.
    if (create) app.new_room_open = true;
    if (clicked) app.open_room(*clicked);
}

}  // namespace tarnwick::ui::home
