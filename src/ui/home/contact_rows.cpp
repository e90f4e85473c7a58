/*
 * Lays out and paints the contact list's rows and reports what was clicked, without acting on it.
 * contact_row() takes the row's place, handles its buttons, then the row itself, and paints the
 * avatar and two lines of text in the width the buttons leave. The nickname editor takes the same
 * height and records its result in the caller's `Act`. Button and field ids derive from the
 * account or contact id, so they stay the same when the list is reordered.
 */
#include "ui/home/contact_rows.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/avatars.hpp"
#include "ui/pictures.hpp"
#include "ui/home/contacts_card.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::home {
namespace {

// Shared by the drawn row, the skipped row and the editor; if they differed, the list would shift
// while scrolling or when an edit begins.
constexpr float k_height = 54;

std::optional<std::string_view> view_of(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

// A 38 point square, 8 in from the left; in a row 54 high that also leaves 8 above and below.
ImRect avatar_rect(const ImRect& row) {
    const float cy = row.GetCenter().y;
    return ImRect({row.Min.x + 8, cy - 19}, {row.Min.x + 46, cy + 19});
}

// The larger disc in the background colour leaves a ring 1.7 wide that sets the dot off from the
// picture.
void presence_dot(ImDrawList* dl, const ImRect& face, bool online) {
    const theme::Palette& p = theme::active();
    const ImVec2 c{face.Max.x - 4.5f, face.Max.y - 4.5f};
    dl->AddCircleFilled(c, 5.5f, kit::to_draw(p.popup_bg), 16);
    dl->AddCircleFilled(c, 3.8f, kit::to_draw(online ? p.success : p.offline), 16);
}

// Status, then " · @name"; or "No username yet" in italics. One line.
theme::LayoutJob second_line(const RowLook& look, float width) {
    const theme::Palette& p = theme::active();
    theme::LayoutJob job;
    // The floor of 1 keeps the wrap width positive in a very narrow row.
    job.wrap.max_width = std::max(1.f, width);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    if (!look.status.empty()) job.append(look.status, 0, theme::format(look.status_colour, 12, 600));
    if (look.username) {
        if (!look.status.empty()) job.append(" · ", 0, theme::format(p.text_faint, 12, 400));
        job.append(fmt::format("@{}", *look.username), 0, theme::format(p.text_faint, 12, 400));
    }
    // Reached only with neither a status nor a user name; a status alone stands without the italic
    // note.
    if (job.text.empty()) {
        theme::TextFormat f = theme::format(p.text_faint, 12, 400);
        f.italics = true;
        job.append("No username yet", 0, f);
    }
    return job;
}

}  // namespace

// The interaction runs even when the button is out of sight; only the painting is skipped. A
// filled button looks the same hovered or not, apart from the pointer's shape and the hover text.
kit::Response round_at(kit::Id id, const ImRect& r, icons::Icon icon, bool filled, std::string_view hover) {
    const theme::Palette& p = theme::active();
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, hover});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        kit::Rgba ink = p.text_faint;
        if (filled) {
            theme::gradient_rect(dl, kit::to_theme(r), theme::CornerRadius::all(16), p.accent_grad_start,
                                 p.accent_grad_end);
            ink = kit::k_white;
        } else if (resp.hovered) {
            dl->AddCircleFilled(r.GetCenter(), 16, kit::to_draw(p.control_hover_bg), 32);
            dl->AddCircle(r.GetCenter(), 15.5f, kit::to_draw(p.border), 32, 1);
            ink = p.text;
        }
        kit::paint_icon(dl, kit::square_at(r.GetCenter(), 16), icon, ink);
    }
    kit::hover_text(resp, hover);
    kit::hand_cursor_if_hovered(resp);
    return resp;
}

kit::Response round(kit::Id id, icons::Icon icon, bool filled, std::string_view hover) {
    return round_at(id, kit::allocate({32, 32}), icon, filled, hover);
}

// On false the cursor has not moved, and the caller has to draw the row itself. On true the full
// height is taken, so the scroll length stays the same.
bool skip_unseen_row() {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size{kit::available().x, k_height};
    if (ImGui::IsRectVisible(at, {at.x + size.x, at.y + size.y})) return false;
    kit::allocate(size);
    return true;
}

RowClick contact_row(app::App& app, const RowLook& look) {
    const theme::Palette& p = theme::active();
    RowClick click;
    const ImRect r = kit::allocate({kit::available().x, k_height});
    // An unseen row has already taken its place but handles no clicks and registers no buttons.
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return click;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float cy = r.GetCenter().y;
    const kit::Id row_id = kit::id_of(kit::id_of("contact-row"), "", look.user_id);
    // Tested by position rather than through the row's interaction, so the highlight stays while
    // the pointer is on one of the buttons.
    const bool pointer_in = ImGui::IsMouseHoveringRect(r.Min, r.Max) && ImGui::IsWindowHovered();
    if (look.clickable && pointer_in) kit::fill_rect(dl, r, 12, p.control_hover_bg);
    // Buttons first: they take the pointer before the row under them.
    float right = r.Max.x - 6;
    bool on_button = false;
    // The buttons run leftwards from 6 inside the edge. With the row's right edge at 400, the
    // first spans 362 to 394 and the second 326 to 358.
    for (std::size_t i = 0; i < look.buttons.size(); ++i) {
        const RowButton& b = look.buttons[i];
        const ImRect br({right - 32, cy - 16}, {right, cy + 16});
        const kit::Response resp = round_at(kit::id_of(row_id, b.word), br, b.icon, b.filled, b.hover);
        on_button |= resp.hovered;
        if (resp.clicked) {
            click.button = i;
            click.button_rect = br;
        }
        right -= 32 + 4;
    }
    const kit::Response row = kit::interact(row_id, r, look.clickable ? kit::Sense::Click : kit::Sense::Hover,
                                            {look.clickable ? kit::Role::Button : kit::Role::Label, look.shown,
                                             look.status});
    if (look.clickable && !on_button) kit::hand_cursor_if_hovered(row);
    // A click on a button is never reported as a click on the row too.
    click.row = row.clicked && !click.button;

    const ImRect face = avatar_rect(r);
    paint_avatar(app, dl, face, fmt::format("db-{}", look.user_id), look.avatar_name, view_of(look.photo));
    if (look.online) presence_dot(dl, face, *look.online);
    const float x = face.Max.x + 11;
    // `right` is already one gap of 4 past the last button, so adding 4 and taking off 8 ends the
    // text 8 before it. With two buttons, the row from 0 to 400 and x at 57, that is 322 + 4 - 8 -
    // 57 = 261.
    const float width = std::max(right + 4 - 8 - x, 40.f);
    theme::paint_text(dl, theme::LEFT_CENTER, kit::fit(look.shown, 14.5f, 600, width), p.text, {x, cy - 9}, 14.5f,
                      600);
    theme::paint_galley(dl, *theme::layout_cached(second_line(look, width)), {x, cy + 2});
    return click;
}

// `text` is edited in place and must outlive the frame, or the typing is lost.
void nickname_editor(app::App& app, const protocol::ContactRow& row, std::string& text, Act& act) {
    const kit::Id field = kit::id_of(kit::id_of("nickname-field"), "", row.id);
    // Escape is recorded before the field is drawn, and a submit counts only while no action is
    // recorded, so Escape wins over it. A click on a button below replaces either.
    if (kit::key_pressed(ImGuiKey_Escape)) act.kind = Act::CancelNickname{};
    kit::begin_row(kit::id_of(field, "row"), kit::RowLayout::LeftToRight, {-1, k_height});
    // The avatar stays where the row had it, 8 in from the left.
    kit::row_item({std::max(0.f, 8 - ImGui::GetStyle().ItemSpacing.x), 1});
    const ImRect face = kit::row_item({38, 38});
    paint_avatar(app, ImGui::GetWindowDrawList(), face, fmt::format("db-{}", row.user_id), row.name,
                 view_of(row.photo_url));
    // The 80 holds the two round buttons of 32 and leaves 16 for the gaps.
    const float width = std::max(40.f, kit::available().x - 80);
    // Focus is asked for only while nothing has it, so the editor does not pull it away from
    // another widget.
    if (kit::nothing_focused()) kit::request_focus(field);
    kit::begin_row(kit::id_of(field, "edit"), kit::RowLayout::LeftToRight, {-1, k_height, width});
    const auto edit = kit::field_with(field, text, fmt::format("Nickname for {}", row.name), 38);
    kit::end_row();
    if (act.none() && edit.submitted) act.kind = Act::SaveNickname{row.id, text};
    if (round(kit::id_of(field, "save"), icons::Icon::Check, true, "Save").clicked)
        act.kind = Act::SaveNickname{row.id, text};
    if (round(kit::id_of(field, "cancel"), icons::Icon::X, false, "Cancel").clicked)
        act.kind = Act::CancelNickname{};
    kit::end_row();
}

}  // namespace tarnwick::ui::home
