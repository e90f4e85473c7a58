// "Create Room": the name and an optional password of a new private room.
#include "app/text_rules.hpp"
#include "theme/palette.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/dialogs/modal.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"

namespace tarnwick::ui::dialogs {

void new_room_body(float width, std::string& name, std::string& password, bool busy,
                   std::optional<std::string>& error, bool& create) {
    const theme::Palette& p = theme::active();
    title("Create Room");
    kit::space(14);
    const kit::Id name_id = kit::id_of("new-room-name");
    // A fresh form starts in the name.
    if (!kit::has_focus(name_id) && name.empty() && password.empty()) kit::request_focus(name_id);
    // Enter keeps the focus: a refused name is mended in place.
    const auto typed = kit::field_with(name_id, name, "Room name", 46, std::nullopt, 12, false, true);
    if (typed.changed) error.reset();  // a new name is not the refused one
    if (error) {
        kit::space(6);
        kit::wrapped_label(*error, p.danger, 13, width);
    }
    kit::space(10);
    kit::wrapped_label("Private room — only people you invite can join.", p.text_muted, 13.5f, width);
    kit::space(16);
    kit::field_with(kit::id_of("new-room-password"), password, "Password (optional)", 46, std::nullopt, 12, true);
    kit::space(8);
    kit::wrapped_label("Optional. Anyone who knows it can join without an invite.", p.text_faint, 12.5f, width);
    kit::space(18);
    const bool valid = !app::trimmed(name).empty() && !busy;
    if ((buttons(busy ? "Creating\u2026" : "Create", Action::Primary, valid) || kit::entered(typed)) && valid)
        create = true;
}

}  // namespace tarnwick::ui::dialogs
