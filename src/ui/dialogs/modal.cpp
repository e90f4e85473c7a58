#include "ui/dialogs/modal.hpp"

#include <imgui.h>

#include "theme/palette.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/layout.hpp"
#include "ui/kit/overlay.hpp"
#include "ui/kit/raised.hpp"

namespace tarnwick::ui::dialogs {
namespace {

constexpr float k_margin = 26;

}  // namespace

bool modal(kit::Id id, float width, const std::function<void()>& body) {
    kit::ModalOptions options;
    options.width = width + 2 * k_margin;
    options.backdrop = kit::rgba(0x00000096);
    options.frame.margin = kit::Margin::all(k_margin);
    kit::begin_modal(id, options);
    kit::paint_raised(kit::popup_look(22));
    kit::begin_column(ImGui::GetCursorScreenPos().x, width);
    body();
    kit::end_column();
    return kit::end_modal().close;
}

bool buttons(std::string_view action, Action style, bool enabled) {
    const theme::Palette& p = theme::active();
    kit::begin_row(kit::id_of("dialog-buttons"), kit::RowLayout::RightToLeft, {-1, 40});
    const bool clicked = style == Action::Danger ? kit::danger(action, false, 40, 0).clicked
                                                 : kit::primary(std::nullopt, action, false, 40, 0, enabled).clicked;
    if (kit::secondary(std::nullopt, "Cancel", false, 40, 0, p.text).clicked) kit::close_modal();
    kit::end_row();
    return clicked && enabled;
}

}  // namespace tarnwick::ui::dialogs
