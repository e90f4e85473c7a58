// One private conversation as a row: avatar, name, preview line, time and
// the unread dot. Used by the dashboard's card and by the side list.
#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "rich/layout.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/home/home.hpp"
#include "ui/home/row_parts.hpp"
#include "kit/avatars.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "ui/pictures.hpp"

namespace tarnwick::ui::home {

// A preview of white space alone counts as empty. In any other, each '\n' turns into one space, so
// "Hi\n\nyou" keeps two spaces between its words and the length stays the same.
std::string preview_text(std::string_view preview) {
    if (preview.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) return "Direct message";
    std::string out(preview);
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// Draws into the rectangle it is given, so the caller decides the layout: `conversation_list`
// passes the rectangles of its fixed-height rows, `conversation_row` allocates one. The widget id
// is derived from `key`, so two rows drawn together need different keys.
bool conversation_row_at(app::App& app, const ImRect& r, std::string_view key, std::string_view name, float avatar,
                         std::string_view preview, std::optional<std::string_view> photo, std::uint32_t unread,
                         std::string_view time, bool selected) {
    const theme::Palette& p = theme::active();
    const kit::Id id = kit::id_of(kit::id_of("conversation-row"), key);
    // Registered before the visibility test, so a row outside the clip area still has its widget
    // and returns its click; only the painting is skipped.
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, name});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return resp.clicked;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Selection wins over hovering: the selected row keeps its accent fill under the pointer.
    if (selected) kit::fill_rect(dl, r, 12, p.accent_soft);
    else if (resp.hovered) kit::fill_rect(dl, r, 12, p.control_hover_bg);
    const float cy = r.GetCenter().y;
    AppPictures pictures(app);
    // With an avatar of 38 in a row of 54 (`avatar + 16`), this leaves 8 points on the left, above
    // and below.
    const ImRect face({r.Min.x + 8, cy - avatar * 0.5f}, {r.Min.x + 8 + avatar, cy + avatar * 0.5f});
    kit::paint_avatar(pictures, dl, face, key, name, photo);

    const bool has_unread = unread > 0;
    const std::string when = kit::list_time(time);
    // Measured at 600, the heavier of the two weights the time is painted with, so the room kept
    // for it doesn't change when the conversation is read.
    const float time_w = when.empty() ? 0 : theme::layout_cached(theme::job(when, p.text_faint, 11.5f, 600))->width;
    const float left = face.Max.x + 11, inner_right = r.Max.x - 10;
    // For a row from x = 0 to 300 with an avatar of 38 and a time 30 wide, `left` is 57 and
    // `inner_right` 290, which leaves 290 - 30 - 10 - 57 = 193. The floor of 40 keeps the width
    // positive in a very narrow row.
    const float max_w = std::max(inner_right - time_w - 10 - left, 40.f);
    const int weight = has_unread ? 700 : 600;
    theme::paint_text(dl, theme::LEFT_CENTER, kit::fit(name, 14.5f, weight, max_w), p.text, {left, cy - 9}, 14.5f,
                      weight);

    // `rich::line` takes no position and draws at the layout cursor, so the cursor is moved for it
    // and then put back; otherwise whatever is laid out next would start from inside this row.
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos({left, cy + 1});
    rich::line(pictures, kit::id_of(id, "preview"), preview_text(preview), has_unread ? p.text_muted : p.text_faint,
               12.5f, max_w);
    kit::return_cursor(cursor);

    if (!when.empty()) {
        theme::paint_text(dl, theme::RIGHT_CENTER, when, has_unread ? p.accent_text : p.text_faint,
                          {r.Max.x - 10, cy - 8}, 11.5f, has_unread ? 600 : 400);
    }
    if (has_unread) unread_dot(dl, {r.Max.x - 14, cy + 10}, 6.5f, 4.5f);
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

bool conversation_row(app::App& app, std::string_view key, std::string_view name, float avatar,
                      std::string_view preview, std::optional<std::string_view> photo, std::uint32_t unread,
                      std::string_view time, bool selected) {
    const ImRect r = kit::allocate({kit::available().x, avatar + 16});
    return conversation_row_at(app, r, key, name, avatar, preview, photo, unread, time, selected);
}

}  // namespace tarnwick::ui::home
