// Small blocks of the lists: the empty state, the group caption with its
// count, and a caption in capitals.
#include <algorithm>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/home/home.hpp"
#include "ui/home/row_parts.hpp"
#include "kit/badges.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::home {
namespace {

// Moves the cursor so an item `width` wide is centred in `left`..`left + avail`.
void centre_in(float left, float avail, float width) {
    // Rounded down to a whole coordinate: an item 44 wide in 201 points from x = 10 would start at
    // 88.5 and is put at 88. Only x changes; y stays where the layout left it.
    ImGui::SetCursorScreenPos({std::floor(left + (avail - width) * 0.5f), ImGui::GetCursorScreenPos().y});
}

}  // namespace

// The widget is registered under the text as passed in, while the galley from `kit::caps` is what
// gets measured and painted. Space is reserved even when the caption is out of view, so the list
// keeps its height.
void caps_label(std::string_view text, theme::Rgba colour, float size) {
    auto galley = theme::layout_cached(kit::caps(text, colour, size));
    const ImRect r = kit::allocate({galley->width, galley->height});
    kit::interact(kit::auto_id(text), r, kit::Sense::Hover, {kit::Role::Label, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), *galley, r.Min);
}

void empty(icons::Icon icon, std::string_view title, std::string_view hint) {
    const theme::Palette& p = theme::active();
    kit::space(14);
    // Both are read once, before the first centring moves the cursor; every block below is centred
    // in this same span.
    const float left = ImGui::GetCursorScreenPos().x, avail = kit::available().x;
    centre_in(left, avail, 44);
    const ImRect spot = kit::allocate({44, 44});
    if (ImGui::IsRectVisible(spot.Min, spot.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddCircleFilled(spot.GetCenter(), 22, kit::to_draw(p.accent_soft), 48);
        kit::paint_icon(dl, kit::square_at(spot.GetCenter(), 20), icon, p.accent_text);
    }
    kit::space(8);
    // Size and weight must match the label on the next line, since the width measured here is what
    // centres it.
    centre_in(left, avail, theme::layout_cached(theme::job(title, p.text, 14.5f, 600))->width);
    kit::label(title, p.text, 14.5f, 600);
    kit::space(4);
    // The hint wraps at 240 points, or at the full width where less is available: 180 stays 180.
    const float column = std::min(avail, 240.f);
    centre_in(left, avail, column);
    kit::wrapped_label(hint, p.text_faint, 13, column, 400, true);
    // Goes back to the left edge but keeps the y reached, so whatever follows starts below the
    // hint and not at the centred column's x.
    kit::return_cursor({left, ImGui::GetCursorScreenPos().y});
    kit::space(6);
}

void group_label(std::string_view caption, long count) {
    const theme::Palette& p = theme::active();
    kit::space(6);
    kit::begin_row(kit::auto_id(caption), kit::RowLayout::LeftToRight, {6, 0});
    kit::row_item({2, 1});  // with the spacing: 8 points of indent
    caps_label(caption, p.text_faint, 11);
    kit::pill_count(count, p.control_hover_bg, p.text_muted);
    kit::end_row();
    kit::space(6);
}

}  // namespace tarnwick::ui::home
