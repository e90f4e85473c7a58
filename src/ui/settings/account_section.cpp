// "Account": the download of the user's data and the deletion of the
// account, with its box asking for the password (or, for an account
// without one, the user name) before anything is sent.
#include <imgui_internal.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "theme/palette.hpp"
#include "kit/buttons.hpp"
#include "kit/field.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/paint_slot.hpp"
#include "kit/shapes.hpp"
#include "ui/settings/settings.hpp"

namespace tarnwick::ui::account {
namespace {

constexpr float k_stack_below = 460;
// Width kept free for the button. At 460, the narrowest width with both side by side, the texts
// wrap at 290.
constexpr float k_button_room = 170;

void row_texts(std::string_view title, std::string_view description, float width) {
    const theme::Palette& p = theme::active();
    kit::label(title, p.text, 14.5f, 600);
    kit::space(3);
    kit::wrapped_label(description, p.text_faint, 13, width);
}

// The target is chosen only after the click; when no path comes back, nothing is sent.
void download(app::App& app) {
    if (!kit::secondary(icons::Icon::Download, "Download", false, 36, 0, theme::active().text).clicked) return;
    auto path = app::App::export_target("tarnwick-data.json");
    if (path) app.net.rest(net::Rest{net::Rest::ExportMyData{std::move(*path)}});
}

// Only a loaded profile that says has_password is false switches to the user name. With no
// profile, or with the value unset, the password is asked for.
bool password_mode(const app::App& app) { return !app.me || app.me->has_password.value_or(true); }

std::string secret_hint(const app::App& app) {
    if (password_mode(app)) return "Password";
    if (app.me->username && !app.me->username->empty()) return fmt::format("@{}", *app.me->username);
    return "Username";
}

// Reached from the button and from submitting the field, so the checks live here: a blank secret
// or a deletion already under way changes nothing. The deleting flag is set before the request
// goes out, which keeps a second click from sending another.
void delete_account(app::App& app) {
    app::ProfileForm& form = app.profile_form;
    if (app::trimmed(form.delete_secret).empty() || form.deleting) return;
    form.deleting = true;
    form.delete_error.clear();
    net::Rest::DeleteAccount op;
    // The trimming above only tests for blanks. A password goes out exactly as typed, spaces
    // included, while a user name is normalised first.
    if (password_mode(app))
        op.password = form.delete_secret;
    else
        op.confirm = app::normalised_username(form.delete_secret);
    app.net.rest(net::Rest{std::move(op)});
}

void deletion_box(app::App& app) {
    constexpr float k_margin = 16;
    const theme::Palette& p = theme::active();
    app::ProfileForm& form = app.profile_form;
    const bool password = password_mode(app);
    const float width = kit::available().x;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The box's height is known only once its content is laid out. This reserves a place in the
    // draw list ahead of the content, and the background filled in later therefore lies under the
    // texts and buttons.
    const kit::PaintSlot slot = kit::reserve_paint(ImGui::GetWindowDrawList());
    ImGui::SetCursorScreenPos({at.x + k_margin, at.y + k_margin});
    // A width below 32 gives an empty column instead of a negative one.
    const float inner = std::max(0.f, width - 2 * k_margin);
    kit::begin_column(at.x + k_margin, inner);
    kit::wrapped_label(password ? "This cannot be undone. To confirm, enter your password."
                                : "This cannot be undone. To confirm, type your username.",
                       p.text, 13.5f, inner);
    kit::space(10);
    const auto field =
        kit::field_with(kit::id_of("delete-account-secret"), form.delete_secret, secret_hint(app), 44, std::nullopt,
                        12, password);
    if (!form.delete_error.empty()) {
        kit::space(6);
        kit::wrapped_label(form.delete_error, p.danger, 12.5f, inner);
    }
    kit::space(12);
    // Items run from the right edge inwards, so the button added first is the rightmost and Cancel
    // stands to its left.
    kit::begin_row(kit::id_of("delete-account-buttons"), kit::RowLayout::RightToLeft, {-1, 38});
    // Both clicks are only noted here and acted on after the box is finished, so the form does not
    // change while it is being drawn.
    const bool go = kit::danger_solid(form.deleting ? "Deleting…" : "Delete my account", 38).clicked;
    const bool cancel = kit::secondary(std::nullopt, "Cancel", false, 38, 0, p.text).clicked;
    kit::end_row();
    const ImRect content = kit::end_column();
    const ImRect box(at, {at.x + width, content.Max.y + k_margin});
    kit::fill_paint(slot, [&](ImDrawList* dl) {
        kit::fill_rect(dl, box, 12, p.danger_soft);
        kit::stroke_inside(dl, box, 12, 1, kit::scaled(p.danger, 0.35f));
    });
    // The cursor returns to the outer corner and the box is claimed as one item, margins included.
    // With content ending at y 180 the box ends at 196, and the next item starts below that rather
    // than inside the margin.
    ImGui::SetCursorScreenPos(at);
    kit::allocate(box.GetSize());
    // Closing also wipes what was typed, so the secret does not stay in the form.
    if (cancel) {
        form.delete_open = false;
        form.delete_secret.clear();
        form.delete_error.clear();
    } else if (go || field.submitted) {
        delete_account(app);
    }
}

}  // namespace

// The callback runs once per call in either arrangement and draws the button wherever the cursor
// then stands. Side by side, the texts are laid out first because their height becomes the height
// of the button's row.
void account_row(std::string_view title, std::string_view description, const std::function<void()>& button) {
    const float width = kit::available().x;
    if (width < k_stack_below) {
        row_texts(title, description, width);
        kit::space(8);
        button();
        return;
    }
    const ImVec2 at = ImGui::GetCursorScreenPos();
    kit::begin_column(at.x, width - k_button_room);
    row_texts(title, description, width - k_button_room);
    const ImRect texts = kit::end_column();
    ImGui::SetCursorScreenPos({at.x + width - k_button_room, at.y});
    // The title is part of the id, so rows on the same page need different titles.
    kit::begin_row(kit::id_of(kit::id_of("account-row"), title), kit::RowLayout::RightToLeft,
                   {-1, texts.GetHeight(), k_button_room});
    button();
    const ImRect buttons = kit::end_row();
    ImGui::SetCursorScreenPos(at);
    // The taller of the two columns decides the height, so neither the texts nor the button reach
    // into the next row.
    kit::allocate({width, std::max(texts.GetHeight(), buttons.GetHeight())});
}

void account_section(app::App& app) {
    app::ProfileForm& form = app.profile_form;
    section_heading(icons::Icon::User, "Account");
    account_row("Download my data", "Your profile, contacts, rooms, messages and tasks, as one file.",
                [&] { download(app); });
    kit::space(14);
    account_row("Delete account",
                "Your account is removed for good. What you wrote in rooms and conversations stays, under “Deleted "
                "user”.",
                [&] {
                    if (!kit::danger("Delete…", false, 36, 0).clicked) return;
                    // Each opening starts with an empty field and no message from an earlier
                    // attempt.
                    form.delete_open = true;
                    form.delete_secret.clear();
                    form.delete_error.clear();
                });
    // Tested after the row, so the box already appears in the frame of the click.
    if (form.delete_open) {
        kit::space(14);
        deletion_box(app);
    }
}

}  // namespace tarnwick::ui::account
