// The generic confirmation: a title, what will happen, and a danger button.
#include "theme/palette.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/dialogs/modal.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"

namespace tarnwick::ui::dialogs {

void confirm_body(float width, const ConfirmTexts& texts, bool& confirmed) {
    const theme::Palette& p = theme::active();
    title(texts.title);
    kit::space(10);
    kit::wrapped_label(texts.body, p.text_muted, 14, width);
    kit::space(18);
    if (buttons(texts.button, Action::Danger)) confirmed = true;
}

}  // namespace tarnwick::ui::dialogs
