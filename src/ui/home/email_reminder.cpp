/*
 * Decides when to ask for an e-mail address and draws the bar that does so. `email_reminder_due`
 * only reads the app's state, while `email_reminder_bar` draws without checking it, so a caller
 * should test the first before calling the second, with the same clock. The bar is built from
 * small helpers that each take their place in a shared row, which makes the order of the calls the
 * layout. Clicks are collected while drawing and applied once the panel has closed: they change
 * the saved snooze time or open the settings, and both feed back into the next check.
 */
#include "ui/home/email_reminder.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/buttons.hpp"
#include "kit/focus.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui {
namespace {

constexpr std::string_view k_title = "Add an email address";
constexpr std::string_view k_reason = "Without one, a forgotten password can't be reset.";

// The place in the row is taken before the visibility test, so the rest of the row doesn't shift
// when the badge is not painted.
void mail_badge() {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::row_item({32, 32});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddCircleFilled(r.GetCenter(), 16, kit::to_draw(p.accent_soft), 32);
    ImRect glyph = r;
    // Shrinks the 32-point square by 8 on every side, leaving a glyph of 16 in the middle of the
    // disc.
    glyph.Expand(-8);
    kit::paint_icon(dl, glyph, icons::Icon::Mail, p.accent_text);
}

// The round icon button's look: a circle behind the glyph while hovered.
bool close_button() {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::row_item({26, 26});
    const kit::Response resp =
        kit::interact(kit::id_of("email-reminder-close"), r, kit::Sense::Click, {kit::Role::Button, "Close"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (resp.hovered) {
        dl->AddCircleFilled(r.GetCenter(), 13, kit::to_draw(p.control_hover_bg), 32);
        dl->AddCircle(r.GetCenter(), 12.5f, kit::to_draw(p.border), 32, 1);
    }
    kit::paint_icon(dl, kit::square_at(r.GetCenter(), 13), icons::Icon::X, p.text_faint);
    kit::hand_cursor_if_hovered(resp);
    kit::hover_text(resp, "Close");
    return resp.clicked;
}

// The two lines, left-aligned in what the buttons leave, centred on the row.
void texts(const theme::Galley& title, const theme::Galley& reason) {
    // Takes all the width still free, so it has to be the last item of its row. One item spacing
    // is held back, and the `max` stops a very narrow window from asking for a negative width.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const ImRect r = kit::row_item({std::max(0.f, kit::available().x - spacing), kit::available().y});
    // Centres the two lines as one block: with heights of 18 and 16 and the row's centre at y =
    // 20, the title starts at 3 and the reason at 21.
    const float top = r.GetCenter().y - (title.height + reason.height) * 0.5f;
    const ImRect t({r.Min.x, top}, {r.Min.x + title.width, top + title.height});
    const ImRect s({r.Min.x, t.Max.y}, {r.Min.x + reason.width, t.Max.y + reason.height});
    kit::interact(kit::id_of("email-reminder-title"), t, kit::Sense::Hover, {kit::Role::Label, k_title});
    kit::interact(kit::id_of("email-reminder-reason"), s, kit::Sense::Hover, {kit::Role::Label, k_reason});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    // The lines are not shortened to fit; whatever runs past the free space is cut off here so it
    // can't cover the buttons.
    kit::Clip clip(ImGui::GetWindowDrawList(), r);
    theme::paint_galley(ImGui::GetWindowDrawList(), title, t.Min);
    theme::paint_galley(ImGui::GetWindowDrawList(), reason, s.Min);
}

}  // namespace

bool email_reminder_due(const app::App& app, std::int64_t now) {
    // `app.me` is tested before it is dereferenced, and the next line relies on this return for
    // the same reason.
    if (app.settings_open || app.admin_open || !app.me || !app.me->email_reminder) return false;
    if (app.me->email && !app::trimmed(*app.me->email).empty()) return false;
    // The end of the snooze is inclusive: closed at 1,000, the bar is due again at 605,800
    // exactly.
    return now >= app.config.email_reminder_snoozed_until;
}

void email_reminder_bar(app::App& app, std::int64_t now) {
    const theme::Palette& p = theme::active();
    kit::Frame frame;
    frame.fill = p.popup_bg;
    frame.stroke = p.border;
    frame.stroke_width = 1;
    frame.margin = kit::Margin::xy(14, 8);
    auto title = theme::layout_cached(theme::job(k_title, p.text, 13.5f, 700));
    auto reason = theme::layout_cached(theme::job(k_reason, p.text_muted, 12.5f, 400));
    // At least the 32 points of the badge and the "Add email" button, more if the two lines need
    // it. Both rows get this height so their items share one centre line.
    const float height = std::max(32.f, title->height + reason->height);
    kit::begin_panel(kit::id_of("email-reminder"), kit::Side::Top, frame);
    kit::begin_row(kit::id_of("email-reminder-row"), kit::RowLayout::LeftToRight, {-1, height});
    mail_badge();
    // This inner row fills from the right: the close button is drawn first and ends up outermost,
    // "Add email" sits to its left, and the texts take what remains.
    kit::begin_row(kit::id_of("email-reminder-actions"), kit::RowLayout::RightToLeft, {-1, height});
    const bool closed = close_button();
    const bool add = kit::secondary(std::nullopt, "Add email", false, 32, 0, p.text).clicked;
    texts(*title, *reason);
    kit::end_row();
    kit::end_row();
    kit::end_panel();
    if (closed) {
        app.config.email_reminder_snoozed_until = now + k_email_snooze_seconds;
        app.config.save();
    }
    if (add) {
        // An open settings page also makes `email_reminder_due` false, so the bar goes away
        // without being snoozed.
        app.settings_open = true;
        kit::request_focus(kit::id_of("profile-email"));  // the field it came for
    }
}

}  // namespace tarnwick::ui
