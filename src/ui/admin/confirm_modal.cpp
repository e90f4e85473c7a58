// The confirmation of a pending administrative change: its title, the
// question and the one button that sends it. Drawn by the router after the
// page, while `App::admin_confirm` holds a change.
#include <fmt/format.h>

#include <type_traits>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/admin/admin.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/dialogs/modal.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"

namespace tarnwick::ui::admin {
namespace {

// Danger is the default style, so only the role change has to name another one.
struct Texts {
    std::string title, question, button;
    dialogs::Action style = dialogs::Action::Danger;
};

// `if constexpr` drops the branches of the other types, so a branch may use fields that only its
// own change has, such as `role`. The last branch takes every type not named above it: a new kind
// of change needs its own branch, or it would be worded as an account deletion.
Texts texts_of(const app::AdminConfirm& change) {
    return std::visit(
        [](const auto& c) -> Texts {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, app::admin_confirm::DeleteRoom>)
                return {"Delete room", "Delete this room? This cannot be undone.", "Delete"};
            else if constexpr (std::is_same_v<C, app::admin_confirm::Role>)
                return {"Change role", fmt::format("Make {} {}?", c.user_name, c.role), "Change",
                        dialogs::Action::Primary};
            else if constexpr (std::is_same_v<C, app::admin_confirm::RemoveFromRoom>)
                return {"Remove from room", fmt::format("Remove {} from the room for a day?", c.user_name), "Remove"};
            else
                return {"Delete account",
                        fmt::format("Delete {}'s account? What they wrote stays, under \u201cDeleted user\u201d. "
                                    "This cannot be undone.",
                                    c.user_name),
                        "Delete"};
        },
        change);
}

}  // namespace

void confirm_modal(app::App& app) {
    if (!app.admin_confirm) return;
    // Holds its own strings, so the texts do not depend on `admin_confirm` while the modal is
    // drawn.
    const Texts t = texts_of(*app.admin_confirm);
    const theme::Palette& p = theme::active();
    const float width = dialogs::content_width(420, app.narrow, ImGui::GetMainViewport()->Size.x);
    bool confirmed = false;
    // The body only notes the press in `confirmed`; the change is run or dropped after `modal` has
    // returned, so the application state is not altered halfway through drawing.
    const bool close = dialogs::modal(kit::id_of("admin-confirm"), width, [&] {
        kit::label(t.title, p.text, 18, 700);
        kit::space(10);
        kit::wrapped_label(t.question, p.text_muted, 14, width);
        kit::space(18);
        confirmed = dialogs::buttons(t.button, t.style);
    });
    // Tested before `close`, so a confirming press wins if both are reported in one frame. Only
    // the closing path resets the pending change here.
    if (confirmed)
        app.run_admin_confirm();
    else if (close)
        app.admin_confirm.reset();
}

}  // namespace tarnwick::ui::admin
