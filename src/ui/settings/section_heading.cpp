// The settings page's small texts: section headings, field captions, the
// hints under fields and lines of capitals.
#include <imgui_internal.h>

#include <algorithm>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text_paint.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "ui/settings/settings.hpp"

namespace tarnwick::ui {

// The capitals are only painted: the id and the label keep the text as it was passed in.
void account::caps_text(std::string_view text, float size) {
    auto galley = theme::layout_cached(kit::caps(text, theme::active().text_faint, size));
    const ImRect r = kit::allocate({galley->width, galley->height});
    kit::interact(kit::auto_id(text), r, kit::Sense::Hover, {kit::Role::Label, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), *galley, r.Min);
}

// The larger gap above and the smaller one below tie the caption to the field that follows it.
void account::label(std::string_view text) {
    kit::space(14);
    caps_text(text, 11);
    kit::space(6);
}

// Wraps at the width available when it is called, so in a narrow column the hint grows downwards.
void account::hint(std::string_view text, kit::Rgba colour) {
    kit::space(6);
    kit::wrapped_label(text, colour, 12.5f, kit::available().x);
}

void section_heading(icons::Icon icon, std::string_view title) {
    const theme::Palette& p = theme::active();
    // This layout only measures the height; caps_text() below lays out and paints the title
    // itself. Both must use the same size, or the row's height no longer fits its text.
    auto galley = theme::layout_cached(kit::caps(title, p.text_faint, 11.5f));
    // Never lower than the 15-point icon, even when the text is.
    const float h = std::max(15.f, galley->height);
    // The title is part of the id, which keeps the rows of different headings apart.
    kit::begin_row(kit::id_of(kit::id_of("section-heading"), title), kit::RowLayout::LeftToRight, {8, h});
    const ImRect icon_rect = kit::row_item({15, 15});
    kit::paint_icon(ImGui::GetWindowDrawList(), icon_rect, icon, p.text_faint);
    account::caps_text(title, 11.5f);
    kit::end_row();
    kit::space(10);
}

}  // namespace tarnwick::ui
