// "Rename room": the room's new name, at least two characters once trimmed.
#include "app/text_rules.hpp"
#include "base/utf8.hpp"
#include "theme/palette.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/dialogs/modal.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"

namespace tarnwick::ui::dialogs {

// `name` is edited in place. `save` is set but never cleared here, so the caller has to reset it.
void rename_body(float width, std::string& name, bool& save) {
    const theme::Palette& p = theme::active();
    title("Rename room");
    kit::space(6);
    kit::wrapped_label("New name for the room", p.text_muted, 14, width);
    kit::space(12);
    const kit::Id field = kit::id_of("rename-room-name");
    kit::focus_when_shown(field);
    const auto typed = kit::field_with(field, name, "Room name", 46);
    kit::space(18);
    // Counted after trimming, so spaces around a single letter do not make it long enough.
    const bool valid = utf8::count(app::trimmed(name)) >= 2;
    // The button row comes first in the condition so that it is drawn even on the frame Enter
    // submits. Enter bypasses the button's disabled state, hence the second test of `valid`.
    if ((buttons("Save", Action::Primary, valid) || typed.submitted) && valid) save = true;
}

}  // namespace tarnwick::ui::dialogs
