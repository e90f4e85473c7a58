// The password-reset card: the login to send a link to, then the outcome.
#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/buttons.hpp"
#include "kit/editor.hpp"
#include "kit/field.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "ui/link.hpp"
#include "ui/sign_in/login_card.hpp"
#include "ui/sign_in/login_cards.hpp"

namespace tarnwick::ui {
namespace {

// Needs `app.reset_form` to hold a value, which `reset_password` checks before it draws the card.
void reset_form_body(app::App& app, float width) {
    const theme::Palette& p = theme::active();
    auto& form = *app.reset_form;
    // The outcome has three states: none yet, a present outcome holding an error text, and a
    // present outcome holding nothing, which means the request went through. Hence the double
    // dereference for the error below.
    const bool sent = form.outcome && !*form.outcome;
    if (form.outcome && *form.outcome) {
        banner(**form.outcome, p.danger_soft, p.danger);
        kit::space(10);
    }
    if (sent) {
        banner("If the account has an email address, a reset link is on its way. It works once, for one hour.",
               p.success_soft, p.success);
        // After success the field and button are left out, and what remains under the banner is
        // the caller's "Back to login" link.
        return;
    }
    kit::wrapped_label("Enter your email address or username. If the account has an email address, we'll send a "
                       "link to choose a new password.",
                       p.text_muted, 14, width);
    kit::space(14);
    const auto field = kit::field_with(kit::id_of("reset-login"), form.email, "Email or username", 46,
                                       std::nullopt, 12, false, true);
    kit::space(14);
    // Trimmed first, so a login of nothing but spaces does not enable the button.
    const bool ready = !app.auth_busy && !app::trimmed(form.email).empty();
    const auto button = kit::primary(std::nullopt, app.auth_busy ? "Sending…" : "Send reset link", true, 48, width,
                                     ready);
    // Enter obeys the same condition as the button, so nothing is sent while a request is running.
    if ((button.clicked || kit::entered(field)) && ready) app.request_reset();
}

}  // namespace

// Draws nothing without a form; the form's presence is what says that a reset is in progress.
void reset_password(app::App& app) {
    if (!app.reset_form) return;
    login_card(kit::id_of("reset-card"), [&](float width) {
        const theme::Palette& p = theme::active();
        card_title("Reset password", width);
        kit::space(8);
        reset_form_body(app, width);
        kit::space(22);
        centre_next(theme::layout_cached(theme::job("Back to login", p.accent_text, 13.5f, 400))->width);
        // Destroys the form, text and outcome included. It has to stay after `reset_form_body`,
        // which holds a reference into it.
        if (link("Back to login", 13.5f, p.accent_text)) app.reset_form.reset();
    });
}

}  // namespace tarnwick::ui
