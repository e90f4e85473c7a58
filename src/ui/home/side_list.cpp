// The column beside an open conversation on a wide window: the rooms (with
// the room search) while a room is open, the private conversations
// otherwise. A click on the open one's row does nothing.
#include <algorithm>
#include <optional>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/home/home.hpp"
#include "ui/home/row_parts.hpp"
#include "ui/home/rows.hpp"
#include "kit/field.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/new_chip.hpp"
#include "kit/panels.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::home {
namespace {

constexpr float k_width = 260;

// The compact form of a room row: no tile, no time, and a background just for the selected or
// hovered row. It reports clicks on the selected row too; the caller decides to ignore them.
bool side_room_row(const ImRect& r, const protocol::RoomInfo& room, bool selected) {
    const theme::Palette& p = theme::active();
    const kit::Id id = kit::id_of(kit::id_of("side-room-row"), "room", room.id);
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, room.name});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return resp.clicked;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected) {
        kit::fill_rect(dl, r, 12, p.accent_soft);
        // The same rounded shape is filled again but clipped to its leftmost 3 units, so the
        // accent strip follows the row's rounded corners instead of ending square.
        const kit::Clip bar(dl, ImRect(r.Min, {r.Min.x + 3, r.Max.y}));
        kit::fill_rect(dl, r, 12, p.accent_line);
    } else if (resp.hovered) {
        kit::fill_rect(dl, r, 12, p.control_bg);
    }
    const float cy = r.GetCenter().y;
    // As the dot and the chip are placed, this edge moves inwards and the name gets the rest. In a
    // row ending at 260 it starts at 248; an unread dot sits at 244 and moves it to 232.
    float right = r.Max.x - 12;
    if (room.unread) {
        room_unread_dot(dl, kit::id_of(kit::id_of("side-unread-dot"), "room", room.id), {right - 4, cy});
        right -= 16;
    }
    if (room.is_new) right = kit::paint_new_chip(dl, right, cy) - 8;
    const float left = r.Min.x + 12;
    // Used both for fitting and for painting: bold text is wider, so cutting the name at another
    // weight would misjudge where it ends.
    const int weight = selected ? 600 : 400;
    const std::string name = kit::fit(room.name, 14.5f, weight, std::max(right - left, 30.f));
    theme::paint_text(dl, theme::LEFT_CENTER, name, selected || resp.hovered ? p.text : p.text_muted, {left, cy},
                      14.5f, weight);
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

// Draws the rooms and returns a copy of the one to open, if any. The empty line appears just for
// an answered search; an own list that is empty or filtered down to nothing draws no text.
std::optional<protocol::RoomInfo> rooms_body(app::App& app, const SearchedRooms& shown) {
    const theme::Palette& p = theme::active();
    std::optional<protocol::RoomInfo> clicked;
    if (shown.from_server && shown.rooms.empty()) {
        kit::space(10);
        constexpr std::string_view k_none = "No rooms found.";
        const ImRect r = kit::allocate({kit::available().x, 20});
        kit::interact(kit::auto_id(k_none), r, kit::Sense::Hover, {kit::Role::Label, k_none});
        theme::paint_text(ImGui::GetWindowDrawList(), theme::CENTER_CENTER, k_none, p.text_faint, r.GetCenter(),
                          13.5f, 400);
        return clicked;
    }
    if (shown.from_server) search_label();
    fixed_rows(shown.rooms.size(), 42, 3, [&](std::size_t i, const ImRect& r) {
        const protocol::RoomInfo& room = *shown.rooms[i];
        // The view's kind is tested along with the id, so a room is not marked while the view
        // shows something else.
        const bool selected = app.view.is_room() && app.view.room == room.id;
        if (side_room_row(r, room, selected) && !selected) clicked = room;
    });
    return clicked;
}

}  // namespace

// Builds the panel from top to bottom: caption, search field in rooms mode, then the scrolled
// list. Everything begun here is ended in reverse order before a click is acted on.
void side_list(app::App& app) {
    const theme::Palette& p = theme::active();
    // Read once and used for the whole frame, so the caption, the search field and the list agree
    // on what they show.
    const bool rooms_mode = app.view.is_room();
    kit::Frame frame;
    frame.fill = p.surface;
    frame.stroke = p.border;
    frame.stroke_width = 1;
    const kit::Id panel = kit::id_of("side-list");
    kit::begin_panel(panel, kit::Side::Left, frame, k_width);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    // Both are measured before any column begins, so the caption, the field and the list are inset
    // from the same panel edge: 18 on each side for the caption, 10 for the others.
    const float left = ImGui::GetCursorScreenPos().x, width = kit::available().x;

    kit::space(16);
    kit::begin_column(left + 18, width - 36);
    caps_label(rooms_mode ? "Rooms" : "Conversations", p.text_faint, 11.5f);
    kit::end_column();
    kit::space(12);
    // Filled just in rooms mode and declared out here because the rows drawn further down point
    // into it.
    std::optional<SearchedRooms> shown;
    if (rooms_mode) {
        kit::begin_column(left + 10, width - 20);
        kit::field_with(kit::id_of("side-room-search"), app.room_query, "Search rooms by name", 38,
                        icons::Icon::Search, kit::k_pill);
        kit::end_column();
        kit::space(8);
        // Follows the field so the list answers the text as edited this frame.
        shown = searched_rooms(app);
    }

    kit::begin_scroll(kit::id_of(panel, "side-list"));
    kit::space(4);
    kit::begin_column(left + 10, width - 20);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 3});
    std::optional<std::string> peer;
    std::optional<protocol::RoomInfo> room;
    // `shown` holds a value here because the same `rooms_mode` filled it above. In the other
    // branch, the final `true` makes the conversation list ignore clicks on the open one.
    if (rooms_mode) room = rooms_body(app, *shown);
    else peer = conversation_list(app, 34, 3, true);
    ImGui::PopStyleVar();
    kit::end_column();
    kit::space(12);
    kit::end_scroll();
    ImGui::PopStyleVar();
    kit::end_panel();
    // Opening changes the view that this function has been reading, so it waits until the panel is
    // closed.
    if (room) app.open_room(*room);
    if (peer) app.open_pm(*peer);
}

}  // namespace tarnwick::ui::home
