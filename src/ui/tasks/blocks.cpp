/*
 * Draws wrapped text and a confirmation strip for the task views, and passes a requested focus on
 * to its field. The pieces size themselves from the cached text layout and report clicks to the
 * caller instead of acting on them. The strip is built from framed and text_block, and remembers
 * the frame it was last drawn in.
 */
#include "ui/tasks/blocks.hpp"

#include <algorithm>
#include <cmath>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/buttons.hpp"
#include "kit/focus.hpp"
#include "kit/memory.hpp"
#include "kit/scroll.hpp"

namespace tarnwick::tasks {

void take_pending_focus(Tasks& tasks, kit::Id id) {
    if (tasks.pending_focus != id) return;
    // Cleared as it is granted, so the focus is asked for once and the user can then move it
    // elsewhere.
    tasks.pending_focus.reset();
    kit::request_focus(id);
}

void text_block(std::string_view text, kit::Rgba colour, float size, int weight, float width, float min_h,
                bool struck) {
    theme::LayoutJob job = theme::job(text, colour, size, weight);
    job.wrap.max_width = std::max(1.f, width);
    auto g = theme::layout_cached(job);
    const ImRect r = kit::allocate({width, std::max(min_h, g->height)});
    // Registered before the visibility check, so text out of view still counts as a label.
    kit::interact(kit::auto_id(text), r, kit::Sense::Hover, {kit::Role::Label, text});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::paint_galley(dl, *g, r.Min);
    if (!struck) return;
    for (const auto& row : g->rows) {
        // Just below the middle of the row, on a whole coordinate: a row 20 high starting at 100
        // is struck at 111.
        const float y = std::round(r.Min.y + row.top + row.height * 0.55f);
        dl->AddLine({r.Min.x + row.left, y}, {r.Min.x + row.left + row.width, y}, kit::to_draw(colour), 1);
    }
}

Confirmed confirm_strip(kit::Id id, std::string_view question) {
    const theme::Palette& p = theme::active();
    Confirmed out;
    const ImRect strip = framed(p.danger_soft, std::nullopt, 12, {10, 10, 9, 9}, [&] {
        const float left = ImGui::GetCursorScreenPos().x;
        const float width = kit::available().x;
        const kit::ButtonSizes ds = kit::primary_sizes(30, false);
        const kit::ButtonSizes cs = kit::secondary_sizes(30, false);
        // Both buttons are measured before anything is drawn, since their width decides the
        // layout. The 8 matches the row's spacing below.
        const float buttons =
            kit::button_width(ds, theme::layout_cached(theme::job("Delete", p.text, ds.font, 600))->width, false, 0) +
            kit::button_width(cs, theme::layout_cached(theme::job("Cancel", p.text, cs.font, 600))->width, false, 0) +
            8;
        const float q_w = theme::layout_cached(theme::job(question, p.text, 13, 400))->width;
        // Side by side when both fit, else the question above its buttons.
        const bool one_line = q_w + 10 + buttons <= width;
        if (!one_line) {
            text_block(question, p.text, 13, 400, width, 0);
            kit::space(6);
        }
        // Filled from the right: "Delete" comes first and takes the right edge, "Cancel" goes to
        // its left, and the question gets the rest.
        kit::begin_row(kit::id_of(id, "confirm-buttons"), kit::RowLayout::RightToLeft, {.spacing = 8, .height = 30});
        out.yes = kit::danger("Delete", false, 30, 0).clicked;
        out.no = kit::secondary(std::nullopt, "Cancel", false, 30, 0, p.text).clicked;
        if (one_line) {
            auto g = theme::layout_cached(theme::job(question, p.text, 13, 400));
            // What is left of the row, the question at its left edge.
            const ImRect rest = kit::allocate({std::max(g->width, kit::available().x), g->height});
            // At the strip's inner margin: the row's space left runs past it by the spacing.
            const ImRect r({std::max(rest.Min.x, left), rest.Min.y}, rest.Max);
            kit::interact(kit::id_of(id, "confirm-question"), r, kit::Sense::Hover, {kit::Role::Label, question});
            if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), *g, r.Min);
        }
        kit::end_row();
    });
    // Opened near the bottom of the pane, it is brought into view once.
    const kit::Id shown = kit::id_of(id, "confirm-shown");
    const int frame = ImGui::GetFrameCount();
    // Not drawn in the previous frame means newly opened: in frame 42 a stored 41 does not scroll,
    // a stored 30 does. The default of -10 covers a strip never shown before.
    if (kit::inside_scroll_area() && kit::recall<int>(shown).value_or(-10) < frame - 1)
        kit::scroll_to_rect(strip, kit::Align::Nearest);
    // Stored on every draw, scrolled or not; otherwise the strip would keep pulling the pane back
    // to itself.
    kit::remember<int>(shown, frame);
    return out;
}

}  // namespace tarnwick::tasks
