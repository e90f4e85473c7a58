/*
 * Draws the two round buttons beside the message field and turns their clicks into changes of the
 * app state. The attach button senses its own click, while the emoji button is handed a response
 * already taken by its caller. The emoji button does not draw the picker: it sets `emoji_open`,
 * `emoji_target` and `emoji_anchor`, which the picker reads when it is drawn.
 */
#include "ui/conversation/composer_buttons.hpp"

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::chat {

void attach_button(app::App& app, app::Context& ctx, const ImRect& rect) {
    const theme::Palette& p = theme::active();
    const kit::Response resp =
        kit::interact(kit::id_of("composer-attach"), rect, kit::Sense::Click, {kit::Role::Button, "Attach a file"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c = rect.GetCenter();
    if (app.narrow) {
        kit::paint_icon(dl, kit::square_at(c, 22), icons::Icon::Paperclip, p.text_muted);
    } else {
        dl->AddCircleFilled(c, 21, kit::to_draw(resp.hovered ? p.control_hover_bg : p.control_bg), 40);
        // Half a point inside the fill's radius of 21, so the one-point line ends exactly on the
        // disc's edge (20.5 + 0.5).
        dl->AddCircle(c, 20.5f, kit::to_draw(p.border), 40, 1);
        kit::paint_icon(dl, kit::square_at(c, 19), icons::Icon::Paperclip, resp.hovered ? p.text : p.text_muted);
    }
    kit::hand_cursor_if_hovered(resp);
    kit::hover_text(resp, "Attach a file");
    if (!resp.clicked) return;
    if (app.narrow) app.attach_open = true;
    else app.pick_files(ctx);
}

void emoji_button(app::App& app, const ImRect& rect, const kit::Response& response) {
    const theme::Palette& p = theme::active();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c = rect.GetCenter();
    if (response.hovered || app.emoji_open) {
        dl->AddCircleFilled(c, rect.GetWidth() * 0.5f, kit::to_draw(p.control_bg), 40);
        kit::paint_icon(dl, kit::square_at(c, 20), icons::Icon::Smile, p.accent_text);
    } else {
        kit::paint_icon(dl, kit::square_at(c, 20), icons::Icon::Smile, p.text_faint);
    }
    kit::hover_text(response, "Emoji");
    kit::hand_cursor_if_hovered(response);
    const app::Rect here{rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y};
    if (response.clicked) {
        app.emoji_open = !app.emoji_open;
        // With no target set, a pick goes into the composer; a target left from a reaction would
        // send it to that message instead.
        app.emoji_target.reset();
        app.emoji_query.clear();
        if (app.emoji_open) app.emoji_anchor = here;
    } else if (app.emoji_open && !app.emoji_target) {
        // Refreshed on frames without a click, so the picker follows the button when the layout
        // moves. With a target set, the anchor belongs to whatever opened the picker for that
        // message.
        app.emoji_anchor = here;
    }
}

}  // namespace tarnwick::ui::chat
