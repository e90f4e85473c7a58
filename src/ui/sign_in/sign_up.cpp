// The sign-up card and its form: five fields with Enter moving on, the
// user-name answer, the terms, the error box, "Sign up", the "or" divider
// and the browser sign-up.
#include <array>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/buttons.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "ui/sign_in/login_card.hpp"
#include "ui/sign_in/login_cards.hpp"

namespace tarnwick::ui {

// Works on `app.signup` directly, so what was typed stays in the state between frames. Each
// field's response is kept until all five are drawn, and Enter is handled afterwards in one place.
void sign_up_form(app::App& app, app::Context& ctx, float width) {
    const theme::Palette& p = theme::active();
    auto& f = app.signup;
    // The order here is the order in which Enter moves. Each entry must match the field drawn into
    // the same index of `r`, because the loop below finds the next field by index.
    constexpr std::array<const char*, 5> k_ids{"sign-up-name", "sign-up-username", "sign-up-email", "sign-up-password",
                                               "sign-up-confirm"};
    std::array<kit::EditResponse, 5> r;
    r[0] = kit::field_with(kit::id_of(k_ids[0]), f.name, "Name", 46);
    kit::space(10);
    r[1] = kit::field_with(kit::id_of(k_ids[1]), f.username, "Username", 46);
    // Follows the username field so that the check sees this frame's text, and comes before the
    // line that shows its answer.
    app.maybe_check_signup_username();
    kit::space(6);
    username_answer_line(app.signup_status);
    kit::space(6);
    r[2] = kit::field_with(kit::id_of(k_ids[2]), f.email, "Email (optional)", 46);
    kit::space(6);
    kit::wrapped_label("Optional — lets you reset a forgotten password. You sign in with your username.", p.text_faint,
                       12.5f, width);
    kit::space(10);
    r[3] = kit::field_with(kit::id_of(k_ids[3]), f.password, "Password", 46, std::nullopt, 12, true);
    kit::space(10);
    r[4] = kit::field_with(kit::id_of(k_ids[4]), f.password_confirm, "Confirm password", 46, std::nullopt, 12, true);
    bool submit = false;
    // Handles the first field that reported Enter and then stops. Enter in the email field (index
    // 2) moves the focus to the password (index 3); in the last field (index 4) there is no next
    // one, so it submits.
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (!r[i].submitted) continue;
        if (i + 1 < r.size()) kit::request_focus(kit::id_of(k_ids[i + 1]));
        else submit = true;
        break;
    }
    kit::space(14);
    terms_row(app, f.accept_terms);
    // An error from sign-up itself comes first, and `auth_error` is shown when there is none, so
    // at most one banner appears.
    const auto& error = app.signup_error ? app.signup_error : app.auth_error;
    if (error) {
        kit::space(12);
        banner(*error, p.danger_soft, p.danger);
    }
    kit::space(16);
    // The email is left out because it is optional. The names are trimmed so that spaces alone do
    // not count, while the passwords are taken as typed.
    const bool ready = !app.auth_busy && !app::trimmed(f.name).empty() && !app::trimmed(f.username).empty() &&
                       !f.password.empty() && !f.password_confirm.empty();
    const auto button =
        kit::primary(std::nullopt, app.auth_busy ? "Creating your account…" : "Sign up", true, 48, width, ready);
    // Enter in the last field has to meet the same condition as the button, which also blocks a
    // second request while one is running.
    if ((button.clicked || submit) && ready) app.sign_up();
    kit::space(16);
    or_divider(width);
    kit::space(16);
    google_button(app, ctx, "Sign up with Google", width);
}

// Wraps the form in the shared card, with the way back to sign-in and the legal links beneath it.
void sign_up(app::App& app, app::Context& ctx) {
    login_card(kit::id_of("sign-up-card"), [&](float width) {
        const theme::Palette& p = theme::active();
        card_title("Sign up", width);
        kit::space(6);
        centred_text("Create your Tarnwick account", p.text_muted, 14.5f, width);
        kit::space(24);
        sign_up_form(app, ctx, width);
        kit::space(22);
        // The test of `auth_busy` comes first, so during a request the footer is not drawn at all
        // and the user cannot switch cards halfway through.
        if (!app.auth_busy && footer_line("Already have an account?", "Sign in", width)) {
            app.signup_mode = false;
            // Both errors go, since `auth_error` is also what the sign-in card shows in its
            // banner.
            app.signup_error.reset();
            app.auth_error.reset();
        }
        kit::space(14);
        legal_links(app);
    });
}

}  // namespace tarnwick::ui
