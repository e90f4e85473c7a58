// "Clear history": what clearing a room removes, and a danger button.
#include <fmt/format.h>

#include "theme/palette.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/dialogs/modal.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"

namespace tarnwick::ui::dialogs {

// `confirmed` is only ever set to true here, never back to false, so the caller must start it at
// false each frame. A cancel does not show in it; `clear_history` in the dispatcher learns of that
// from the value `modal` returns.
void clear_body(float width, std::string_view room_name, bool& confirmed) {
    const theme::Palette& p = theme::active();
    title("Clear history");
    kit::space(10);
    kit::wrapped_label(fmt::format("Delete every message, pinned message, shared file and task list in “{}”? The "
                                   "room and its members stay. This cannot be undone.",
                                   room_name),
                       p.text_muted, 14, width);
    kit::space(18);
    if (buttons("Clear history", Action::Danger)) confirmed = true;
}

}  // namespace tarnwick::ui::dialogs
