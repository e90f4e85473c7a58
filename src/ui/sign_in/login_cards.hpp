// The signed-out cards and the user-name card, each on `login_card`; the
// browser sign-in button and the legal links they share. The cards read and
// write the application state's form fields and start its account actions;
// answers come back through the state on later frames.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kit/interact.hpp"

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui {

void sign_in(app::App& app, app::Context& ctx);
void sign_up(app::App& app, app::Context& ctx);
void reset_password(app::App& app);
void pick_username(app::App& app);

// The sign-up form body, `width` wide (inside the sign-up card).
void sign_up_form(app::App& app, app::Context& ctx, float width);

// The 48-point button that starts the browser sign-in when clicked.
kit::Response google_button(app::App& app, app::Context& ctx, std::string_view label, float width);

// "Privacy notice · Terms of use · Imprint", centred in the available width.
void legal_links(const app::App& app);

// The row "☐ I accept the Terms of use and have read the Privacy notice",
// wrapping when narrow, bound to `accepted`.
void terms_row(const app::App& app, bool& accepted);

// The answer about a chosen user name: green when available, red when not,
// one blank line without an answer.
void username_answer_line(const std::optional<std::pair<std::string, bool>>& status);

// The operator's legal notice (a setting of the build).
std::string_view imprint_address();

}  // namespace tarnwick::ui
