/*
 * Draws the browser sign-in button by hand and hands a click to `app.sign_in_with_google`. While
 * `app.oauth_wait` holds a value, a waiting line and a "Cancel" link follow below it, so the
 * button's block grows taller for that time.
 */
#include <imgui_internal.h>

#include "app/app.hpp"
#include "icons/google_mark.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "ui/link.hpp"
#include "ui/sign_in/login_card.hpp"
#include "ui/sign_in/login_cards.hpp"

namespace tarnwick::ui {

kit::Response google_button(app::App& app, app::Context& ctx, std::string_view label, float width) {
    const theme::Palette& p = theme::active();
    // While the browser has the sign-in, the line under the button says so
    // and lets the user stop waiting; the button starts over.
    const bool waiting = app.oauth_wait.has_value();
    const ImRect r = kit::allocate({width, 48});
    const kit::Response resp = kit::interact(kit::auto_id(label), r, kit::Sense::Click, {kit::Role::Button, label});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        kit::fill_rect(dl, r, 12, resp.hovered ? p.control_hover_bg : p.control_bg);
        kit::stroke_inside(dl, r, 12, 1, resp.hovered ? p.border_strong : p.border);
        auto galley = theme::layout_cached(theme::job(label, p.text, 15, 600));
        const ImVec2 c = r.GetCenter();
        // The 32 is the 20-point mark plus a 12-point gap, so mark and label are centred as one
        // group. With a label 140 wide the mark starts 86 left of centre and the text runs from 54
        // left to 86 right.
        const float mark_left = c.x - (galley->width + 32) * 0.5f;
        icons::google_mark(dl, ImRect({mark_left, c.y - 10}, {mark_left + 20, c.y + 10}));
        theme::paint_text(dl, theme::LEFT_CENTER, label, p.text, {mark_left + 32, c.y}, 15, 600);
    }
    kit::hand_cursor_if_hovered(resp);
    if (resp.clicked) app.sign_in_with_google(ctx);
    // `waiting` was read before the click was handled, so a wait started by this click shows from
    // the next frame.
    if (waiting) {
        kit::space(10);
        centred_text("Waiting for your browser to finish signing in\u2026", p.text_muted, 13, width);
        kit::space(4);
        centre_next(theme::layout_cached(theme::job("Cancel", p.accent_text, 13, 400))->width);
        if (link("Cancel", 13, p.accent_text)) app.cancel_browser_sign_in();
    }
    return resp;
}

}  // namespace tarnwick::ui
