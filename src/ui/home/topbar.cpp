// The dashboard's floating top bar: the mark and product word on the left,
// and from the right end inwards the account button, the contact-requests
// pill and the connection dot.
#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/home/home.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "ui/home/requests_pill.hpp"

namespace tarnwick::ui::home {

void topbar(app::App& app, bool phone) {
    const theme::Palette& p = theme::active();
    const float height = kit::available().y;
    kit::begin_row(kit::id_of("topbar-row"), kit::RowLayout::LeftToRight, {9, height});
    const ImRect mark = kit::row_item({24, 24});
    kit::paint_icon(ImGui::GetWindowDrawList(), mark, icons::Icon::Message, p.accent_text);
    kit::brand_word(20);
    kit::begin_row(kit::id_of("topbar-end"), kit::RowLayout::RightToLeft, {10, height});
    account_button(app, phone);
    requests_pill(app);
    connection_dot(app);
    kit::end_row();
    kit::end_row();
    account_menu(app);
}

}  // namespace tarnwick::ui::home
