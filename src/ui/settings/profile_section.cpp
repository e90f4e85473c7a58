// "My profile": the photo with "Change Photo", display name, user name,
// e-mail address (read-only once the profile has one), "Save" and the
// status banner. Nothing is sent while a field is wrong.
#include <imgui_internal.h>

#include <string>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "protocol/ids.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/avatars.hpp"
#include "ui/pictures.hpp"
#include "kit/buttons.hpp"
#include "kit/field.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "ui/sign_in/login_card.hpp"
#include "ui/settings/settings.hpp"

namespace tarnwick::ui::account {
namespace {

// Serves both as the hint under the field and as the message when the shape is refused, which
// keeps the two in step.
constexpr std::string_view k_username_rule = "3–24 characters: letters, digits, dot, underscore. No spaces.";

// Decides both how the address is shown and which address save() sends; an empty stored address
// counts as none.
bool has_email(const app::App& app) { return app.me && app.me->email && !app.me->email->empty(); }

void photo_row(app::App& app) {
    const theme::Palette& p = theme::active();
    app::ProfileForm& form = app.profile_form;
    const ImRect area = kit::allocate({84, 84});
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The backing circle has a radius of 45 and the area reaches only 42 from its centre, so the
    // test is widened by 3 on each side. Otherwise the rim would vanish while still partly in
    // view.
    if (ImGui::IsRectVisible({area.Min.x - 3, area.Min.y - 3}, {area.Max.x + 3, area.Max.y + 3})) {
        dl->AddCircleFilled(area.GetCenter(), 45, kit::to_draw(p.accent_soft), 64);
        const std::string name = app.me ? app.me->name : std::string();
        std::optional<std::string_view> photo;
        // A view into the profile's own string, used only within this call.
        if (app.me && app.me->photo_url) photo = *app.me->photo_url;
        paint_avatar(app, dl, area, app.my_id, name, photo);
    }
    // The button's column is 24 + 36 high, centred on the 84-point area.
    ImGui::SetCursorScreenPos({area.Max.x + 18, area.Min.y + 12 + 24});
    const bool clicked =
        kit::secondary(std::nullopt, form.uploading ? "Uploading…" : "Change Photo", false, 36, 0, p.text).clicked;
    // The button was placed beside the photo by hand; this takes the layout back to the position
    // below the photo.
    kit::return_cursor(after);
    // The button keeps its normal look during an upload, so the click has to be ignored here.
    if (clicked && !form.uploading) app.pick_profile_photo();
}

void email_box(std::string_view address) {
    const theme::Palette& p = theme::active();
    const ImRect box = kit::allocate({kit::available().x, 46});
    // Sensed before the visibility test, so the address is registered as a label even while
    // scrolled out of view.
    kit::interact(kit::id_of("profile-email-shown"), box, kit::Sense::Hover, {kit::Role::Label, address});
    if (!ImGui::IsRectVisible(box.Min, box.Max)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::fill_rect(dl, box, 12, p.control_bg);
    kit::stroke_inside(dl, box, 12, 1, p.border);
    // The 28 is the 14-point inset on both sides: in a box 300 wide the address is fitted to 272.
    const std::string shown = kit::fit(address, 14.5f, 400, box.GetWidth() - 28);
    theme::paint_text(dl, theme::LEFT_CENTER, shown, p.text_faint, {box.Min.x + 14, box.GetCenter().y}, 14.5f, 400);
}

// Returns nothing, which lets save() report a problem and leave in one statement. Clearing
// status_ok gives the banner its danger colours.
void fail(app::ProfileForm& form, std::string text) {
    form.status = std::move(text);
    form.status_ok = false;
}

// Checks the name, then the user name, and stops at the first problem, so one message shows at a
// time. The form's own texts are not rewritten: the trimmed and normalised forms exist only in the
// request.
void save(app::App& app) {
    app::ProfileForm& form = app.profile_form;
    const std::string name = app::trimmed(form.name);
    if (name.empty()) return fail(form, "Your name cannot be empty.");
    const std::string username = app::normalised_username(form.username);
    if (!protocol::username_shape_ok(username)) return fail(form, std::string(k_username_rule));
    // The request carries all three fields, so an address the profile already has is sent along
    // unchanged and the form's e-mail text is ignored.
    const std::string email = has_email(app) ? *app.me->email : app::trimmed(form.email);
    // Set before sending, so the button refuses further clicks; the old banner goes away at the
    // same time.
    form.saving = true;
    form.status.reset();
    app.net.rest(net::Rest{net::Rest::UpdateProfile{name, email, username}});
}

}  // namespace

void profile_section(app::App& app) {
    const theme::Palette& p = theme::active();
    app::ProfileForm& form = app.profile_form;
    caps_text("My profile", 11.5f);
    kit::space(14);
    photo_row(app);

    label("Display name");
    kit::field_with(kit::id_of("profile-name"), form.name, "Your name", 46);
    label("Username");
    kit::field_with(kit::id_of("profile-username"), form.username, "Username", 46);
    hint(k_username_rule, p.text_faint);
    label("Email");
    if (has_email(app)) {
        email_box(*app.me->email);
    } else {
        kit::field_with(kit::id_of("profile-email"), form.email, "Email (optional)", 46);
        hint("Optional. Lets you reset a forgotten password and receive email invites.", p.text_faint);
    }

    kit::space(18);
    // Chosen before the click is handled, so "Saving…" first shows in the frame after the click.
    const std::string_view save_text = form.saving ? "Saving…" : "Save";
    const bool clicked = kit::primary(std::nullopt, save_text, true, 44, kit::available().x, !form.saving).clicked;
    // Runs before the banner is drawn, so a refused field is reported in the same frame.
    if (clicked && !form.saving) save(app);
    if (form.status) {
        kit::space(10);
        banner(*form.status, form.status_ok ? p.success_soft : p.danger_soft, form.status_ok ? p.success : p.danger,
               500);
    }
}

}  // namespace tarnwick::ui::account
