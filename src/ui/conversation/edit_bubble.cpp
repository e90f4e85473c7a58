/*
 * Lays out the in-place editor for one message and reports how the edit ended. The field writes
 * straight into `app.editing`, so the text lasts from frame to frame, and a save or cancel is
 * passed to `choose` instead of being carried out here. The background is painted last but lies
 * underneath, because its height depends on the field's height.
 */
#include "ui/conversation/edit_bubble.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/message_actions.hpp"
#include "ui/conversation/row_parts.hpp"
#include "kit/buttons.hpp"
#include "kit/editor.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/layout.hpp"
#include "kit/paint_slot.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::chat {

// `edit_bubble` reads `app.editing` without testing it, so call it for a message only when this is
// true.
bool is_editing(const app::App& app, const app::Msg& msg) { return app.editing && app.editing->first == msg.id; }

ImRect edit_bubble(app::App& app, kit::Id list, const app::Msg& msg, bool continuation, float left, float width,
                   float top) {
    const theme::Palette& p = theme::active();
    const std::int64_t key = message_key(msg.id);
    const kit::Id field = kit::id_of(list, "msg-edit", key);
    // At least 266 points wide, however short the message was. An own message keeps its right edge
    // and grows to the left: with left 100 and width 200, x becomes 34 and the right edge stays at
    // 300.
    const float w = std::max(width, 266.f);
    const float x = msg.mine ? left + width - w : left;
    const float inner_w = w - 26;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Holds a place in the draw order before the field and buttons are drawn; `fill_paint` below
    // puts the bubble there once `outer` is known.
    const kit::PaintSlot under = kit::reserve_paint(dl);

    // Clears the request as it reads it, so focus is asked for once and the user can move it away
    // afterwards.
    if (std::exchange(app.focus_edit, false)) kit::request_focus(field);
    const ImVec2 field_at{x + 13, top + 9};
    kit::EditOptions o;
    o.multiline = true;
    o.width = inner_w - 20;
    o.font_size = 15;
    o.colour = p.text;
    o.min_rows = 2;
    o.max_chars = 4000;
    o.enter = kit::EnterKey::KeepsFocus;
    ImGui::SetCursorScreenPos({field_at.x + 10, field_at.y + 8});
    std::string& text = app.editing->second;
    const bool escape = kit::key_pressed(ImGuiKey_Escape);
    const kit::EditResponse edit = kit::edit_text(field, text, o);
    const ImRect field_frame(field_at, {field_at.x + inner_w, edit.widget.rect.Max.y + 8});
    bool save = kit::entered(edit);
    // A field can give up focus on the very Escape press that is meant to cancel, so losing focus
    // in this frame counts as well as having it.
    bool cancel = escape && (edit.focused || edit.lost_focus);

    const float buttons_top = field_frame.Max.y + 6;
    ImGui::SetCursorScreenPos({field_at.x, buttons_top});
    // Runs from the right: Cancel ends at the field's right edge and Save stands to its left.
    kit::begin_row(kit::id_of(field, "buttons"), kit::RowLayout::RightToLeft, {6, 28, inner_w});
    cancel |= kit::secondary(std::nullopt, "Cancel", false, 28, 0, p.text).clicked;
    save |= kit::primary(std::nullopt, "Save", false, 28, 0, !app::trimmed(text).empty()).clicked;
    kit::end_row();
    const ImRect outer({x, top}, {x + w, buttons_top + 28 + 9});

    const theme::CornerRadius radius = continuation ? theme::CornerRadius::all(16)
                                       : msg.mine   ? theme::CornerRadius{16, 4, 16, 16}
                                                    : theme::CornerRadius{4, 16, 16, 16};
    kit::fill_paint(under, [&](ImDrawList* list_dl) {
        const theme::Rgba fill = msg.mine ? theme::own_bubble() : p.control_bg;
        theme::gradient_rect(list_dl, kit::to_theme(outer), radius, fill, fill);
        kit::fill_rect(list_dl, field_frame, 8, p.popup_bg);
        kit::stroke_inside(list_dl, field_frame, 8, 1, p.border_strong);
    });
    // Cancel wins if both happen in one frame.
    if (cancel) choose({msg.id, "cancel-edit", {}, {}, outer});
    else if (save) choose({msg.id, "save-edit", {}, {}, outer});
    return outer;
}

}  // namespace tarnwick::ui::chat
