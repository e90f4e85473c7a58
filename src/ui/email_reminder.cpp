/*
 * Decides whether the missing-address reminder is due and draws it as a panel at the top. The two
 * functions meet only in the state: the bar moves the snooze time or opens the settings, and the
 * due check reads both on its next call.
 */
#include "ui/email_reminder.hpp"

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "theme/palette.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/interact.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/layout.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/shapes.hpp"

namespace tarnwick::ui {
namespace {

constexpr std::int64_t k_snooze_seconds = 518'400;  // six days

bool close_button() {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::row_item({28, 28});
    const kit::Response resp =
        kit::interact(kit::id_of("email-reminder-close"), r, kit::Sense::Click, {kit::Role::Button, "Close"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (resp.hovered) kit::fill_rect(dl, r, 8, p.control_hover_bg);
    kit::paint_icon(dl, kit::square_at(r.GetCenter(), 14), icons::Icon::X, p.text_muted);
    kit::hand_cursor_if_hovered(resp);
    kit::hover_text(resp, "Close");
    return resp.clicked;
}

}  // namespace

bool email_reminder_due(const app::App& app, std::int64_t now) {
    if (app.settings_open || app.admin_open || !app.me || !app.me->email_reminder) return false;
    // An address of blanks alone counts as none, so the reminder still shows.
    if (app.me->email && !app::trimmed(*app.me->email).empty()) return false;
    // The end of the snooze is inclusive: at exactly that second the bar is due again.
    return now >= app.config.email_reminder_snoozed_until;
}

void email_reminder_bar(app::App& app, std::int64_t now) {
    const theme::Palette& p = theme::active();
    kit::Frame frame;
    frame.fill = p.popup_bg;
    frame.stroke = p.border;
    frame.stroke_width = 1;
    frame.margin = kit::Margin::xy(14, 8);
    kit::begin_panel(kit::id_of("email-reminder"), kit::Side::Top, frame);
    kit::begin_row(kit::id_of("email-reminder-row"), kit::RowLayout::LeftToRight, {10, 32});
    kit::label("Add an email address", p.text, 13.5f, 600);
    kit::label("Without one, a forgotten password can't be reset.", p.text_muted, 13);
    // The inner row fills from the right, so the close button, made first, stands at the far end
    // and "Add email" to its left.
    kit::begin_row(kit::id_of("email-reminder-actions"), kit::RowLayout::RightToLeft, {8, 32});
    const bool closed = close_button();
    const bool add = kit::primary(std::nullopt, "Add email", false, 30, 0).clicked;
    kit::end_row();
    kit::end_row();
    kit::end_panel();
    // Clicks are acted on once the panel has ended. Closing saves the snooze with the
    // configuration.
    if (closed) {
        app.config.email_reminder_snoozed_until = now + k_snooze_seconds;
        app.config.save();
    }
    // Opening the settings sets no snooze: the bar is due again once they are closed if there is
    // still no address.
    if (add) app.settings_open = true;
}

}  // namespace tarnwick::ui
