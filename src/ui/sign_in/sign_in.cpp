// The sign-in card: name and password, "Forgot password?", the error
// banner, "Sign in", the "or" divider, the browser sign-in and the footer.
#include <imgui_internal.h>

#include <cmath>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/sign_in/brand_tile.hpp"
#include "kit/buttons.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "ui/sign_in/login_card.hpp"
#include "ui/sign_in/login_cards.hpp"

namespace tarnwick::ui {
namespace {

// The quiet link at the right end of the row under the password field.
bool forgot_link() {
    // Drawn by hand rather than with `link`, because the ink turns from faint to accent on hover
    // and the item sits in a right-to-left row. Returns true in the frame of the click and leaves
    // the action to the caller.
    const theme::Palette& p = theme::active();
    constexpr std::string_view k_text = "Forgot password?";
    const float w = theme::layout_cached(theme::job(k_text, p.text_faint, 13, 400))->width;
    kit::begin_row(kit::id_of("forgot-row"), kit::RowLayout::RightToLeft);
    const ImRect r = kit::row_item({w, 18});
    const kit::Response resp = kit::interact(kit::id_of("forgot-password"), r, kit::Sense::Click,
                                             {kit::Role::Link, k_text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const kit::Rgba ink = resp.hovered ? p.accent_text : p.text_faint;
        const float cy = r.GetCenter().y;
        theme::paint_text(dl, theme::LEFT_CENTER, k_text, ink, {r.Min.x, cy}, 13, 400);
        if (resp.hovered) {
            // Places the underline on the last pixel row of the 18-point item: with the centre at
            // 100 the item ends at 109 and the line lies at 108.5.
            const float y = std::floor(cy + 9) - 0.5f;
            dl->AddLine({r.Min.x, y}, {r.Max.x, y}, kit::to_draw(ink), 1);
        }
    }
    kit::hand_cursor_if_hovered(resp);
    kit::end_row();
    return resp.clicked;
}

// Draws the fields first and collects their Enter presses in `submit`, then acts on them after the
// button, so that both ways of submitting share one check.
void sign_in_form(app::App& app, app::Context& ctx, float width) {
    const theme::Palette& p = theme::active();
    // Kept in a variable because the name field needs it to pass on the focus, and the password
    // field must be drawn with the same id.
    const kit::Id password_id = kit::id_of("sign-in-password");
    const auto name = kit::field_with(kit::id_of("sign-in-email"), app.login_name, "Email or username", 46);
    kit::space(10);
    const auto password = kit::field_with(password_id, app.login_password, "Password", 46, std::nullopt, 12, true);
    kit::space(6);
    if (forgot_link()) {
        // Carries the typed name over, trimmed, so it need not be entered twice. The empty outcome
        // makes the reset card open on its form, and the old sign-in error is dropped along with
        // the switch.
        app.reset_form = app::ResetForm{app::trimmed(app.login_name), std::nullopt};
        app.auth_error.reset();
    }
    bool submit = false;
    if (name.submitted) {
        // Enter in the name field moves on to an empty password, but submits at once when a
        // password is already there, for instance one typed earlier.
        if (app.login_password.empty()) kit::request_focus(password_id);
        else submit = true;
    }
    if (password.submitted) submit = true;
    if (app.auth_error) {
        kit::space(10);
        banner(*app.auth_error, p.danger_soft, p.danger);
    }
    kit::space(14);
    // The name is trimmed for this test and the password is not, since spaces may be part of a
    // password.
    const bool ready = !app.auth_busy && !app::trimmed(app.login_name).empty() && !app.login_password.empty();
    const auto button = kit::primary(std::nullopt, app.auth_busy ? "Signing in…" : "Sign in", true, 48, width, ready);
    // While `auth_busy` is set, `ready` is false, so neither a click nor Enter starts a second
    // sign-in.
    if ((button.clicked || submit) && ready) app.sign_in();
    kit::space(16);
    or_divider(width);
    kit::space(16);
    google_button(app, ctx, "Continue with Google", width);
}

}  // namespace

// Builds its own heading instead of calling `card_title`, because the brand word takes the place
// of a plain title.
void sign_in(app::App& app, app::Context& ctx) {
    login_card(kit::id_of("sign-in-card"), [&](float width) {
        const theme::Palette& p = theme::active();
        centre_next(64);
        brand_tile(64);
        kit::space(18);
        // Measured from the same job size that is drawn next; the two values of 30 must change
        // together.
        centre_next(theme::layout_cached(kit::brand_word_job(30))->width);
        kit::brand_word(30);
        kit::space(6);
        centred_text("Sign in to your conversations", p.text_muted, 14.5f, width);
        kit::space(24);
        sign_in_form(app, ctx, width);
        kit::space(22);
        if (footer_line("Don't have an account?", "Sign up", width)) {
            // Takes effect through the state on a later draw; the rest of this card is still laid
            // out in this frame. Both errors are cleared because the sign-up form falls back to
            // `auth_error` and would otherwise show a failed sign-in there.
            app.signup_mode = true;
            app.signup_error.reset();
            app.auth_error.reset();
        }
        kit::space(14);
        legal_links(app);
    });
}

}  // namespace tarnwick::ui
