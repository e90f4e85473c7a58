// The card for an account without a user name: the name, its availability,
// the terms, "Continue" and "Sign out".
#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "protocol/ids.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/buttons.hpp"
#include "kit/field.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "ui/link.hpp"
#include "ui/sign_in/login_card.hpp"
#include "ui/sign_in/login_cards.hpp"

namespace tarnwick::ui {
namespace {

// Draws the form from the application state and starts its actions; Enter in the field and the
// button lead to the same call.
void pick_form(app::App& app, float width) {
    const auto field = kit::field_with(kit::id_of("pick-username"), app.pick_name, "Username", 46);
    // Runs after the field, so it works with the text as edited in this frame.
    app.maybe_check_username();
    const bool submit = field.submitted;
    kit::space(8);
    username_answer_line(app.pick_status);
    kit::space(6);
    terms_row(app, app.pick_terms);
    kit::space(16);
    // The shape is tested on the normalised name, not on the raw text. The availability answer is
    // not part of this condition; it is just shown above.
    const bool ready = !app.pick_busy && app.pick_terms &&
                       protocol::username_shape_ok(app::normalised_username(app.pick_name));
    const auto button = kit::primary(std::nullopt, app.pick_busy ? "Saving…" : "Continue", true, 48, width, ready);
    // `ready` is tested here as well because Enter does not pass through the button. It is false
    // while a save is running, so a second one cannot start from here.
    if ((button.clicked || submit) && ready) app.pick_username();
    kit::space(14);
    const theme::Palette& p = theme::active();
    centre_next(theme::layout_cached(theme::job("Sign out", p.text_faint, 13, 400))->width);
    if (link("Sign out", 13, p.text_faint)) app.sign_out();
}

}  // namespace

// Blank (one space) without an answer, so the form does not move when the
// first one arrives.
void username_answer_line(const std::optional<std::pair<std::string, bool>>& status) {
    const theme::Palette& p = theme::active();
    // An answer with empty text counts as no answer. The space keeps the line's height, and its
    // colour then makes no difference.
    const bool has_text = status && !status->first.empty();
    kit::label(has_text ? std::string_view(status->first) : std::string_view(" "),
               status && status->second ? p.success : p.danger, 12.5f);
}
// Draws the card, while the member function of the same name on `app` carries out the choice.
void pick_username(app::App& app) {
    login_card(kit::id_of("pick-card"), [&](float width) {
        const theme::Palette& p = theme::active();
        card_title("Choose a username", width);
        kit::space(6);
        centred_text("This is how others find and add you. Letters, digits, dot and underscore — no spaces.",
                     p.text_muted, 14, width);
        kit::space(22);
        pick_form(app, width);
    });
}

}  // namespace tarnwick::ui
