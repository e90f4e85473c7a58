// "Private room": the password prompt for a private room the user tried to
// open. The field takes the focus once per opening.
#include <fmt/format.h>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/dialogs/modal.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/overlay.hpp"

namespace tarnwick::ui::dialogs {

void password_body(float width, std::int32_t room_id, app::App& app, bool& join) {
    const theme::Palette& p = theme::active();
    title("Private room");
    kit::space(6);
    // The name the user clicked: a room found by search is in no list here.
    const std::string name = app.password_room_name.empty() ? room_display_name(app, room_id) : app.password_room_name;
    kit::wrapped_label(fmt::format("Enter password for “{}”:", name), p.text_muted, 14, width);
    kit::space(12);
    const kit::Id field = kit::id_of("room-password-field");
    const kit::Id opened = kit::id_of("room-password-opened");
    if (kit::recall<std::int32_t>(opened) != room_id) {
        kit::remember<std::int32_t>(opened, room_id);
        kit::request_focus(field);
    }
    // Enter keeps the focus: a refused password is tried again in place.
    const auto typed = kit::field_with(field, app.room_password, "Password", 46, icons::Icon::Lock, 12, true, true);
    if (typed.changed) app.room_password_error.reset();
    if (app.room_password_error) {
        kit::space(6);
        kit::wrapped_label(*app.room_password_error, p.danger, 13, width);
    }
    kit::space(16);
    const bool busy = app.room_password_busy;
    if ((buttons(busy ? "Joining\u2026" : "Join", Action::Primary, !busy) || kit::entered(typed)) && !busy) join = true;
}

}  // namespace tarnwick::ui::dialogs
