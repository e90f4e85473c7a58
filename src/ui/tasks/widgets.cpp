/*
 * Draws the task screens' small controls in Dear ImGui's immediate mode, with colours read from
 * the active palette at every call. A painted widget first takes its rectangle from the layout,
 * then registers with kit::interact if it has a click or hover, and only then tests whether it can
 * be seen. That order keeps the rows below in place and the responses coming when a widget is
 * scrolled out of view, while its painting is skipped. Hover looks come from the response of the
 * same frame.
 */
#include "ui/tasks/widgets.hpp"

#include <algorithm>

#include "theme/painters.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/field.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::tasks {
namespace {

bool visible(const ImRect& r) { return ImGui::IsRectVisible(r.Min, r.Max); }

ImDrawList* painter() { return ImGui::GetWindowDrawList(); }

void circle(const ImRect& r, float radius, kit::Rgba fill) {
    painter()->AddCircleFilled(r.GetCenter(), radius, kit::to_draw(fill), 0);
}

// `radius` is the outer edge. Dear ImGui centres a stroke on its path, so half the width comes
// off: radius 9 and width 2 stroke at 8 and cover 7 to 9.
void ring(const ImRect& r, float radius, float width, kit::Rgba colour) {
    painter()->AddCircle(r.GetCenter(), radius - width * 0.5f, kit::to_draw(colour), 0, width);
}

}  // namespace

// The word keeps apart ids made from the same number for different uses. The result must stay the
// same from frame to frame, as the panel finds each list's remembered height by it.
kit::Id pair_id(std::string_view word, std::int64_t key) { return kit::id_of(kit::id_of("tasks"), word, key); }

void progress(const std::vector<protocol::TaskItem>& items) {
    const theme::Palette& p = theme::active();
    std::size_t done = 0, stuck = 0;
    for (const auto& i : items) {
        // Adds 0 or 1. An item with any other status counts only in the total, so its share shows
        // as bare track.
        done += i.status == "done";
        stuck += i.status == "blocked";
    }
    const ImRect r = kit::allocate({kit::available().x, 4});
    if (!visible(r)) return;
    ImDrawList* dl = painter();
    kit::fill_rect(dl, r, 2, p.control_hover_bg);
    // At least 1, so an empty list divides 0 by 1 instead of 0 by 0. With 10 items, 5 done and 2
    // stuck, a bar 200 wide gets 100 of gradient, 40 of warning and 60 of track.
    const float total = static_cast<float>(std::max<std::size_t>(items.size(), 1));
    const float done_w = r.GetWidth() * static_cast<float>(done) / total;
    const float stuck_w = r.GetWidth() * static_cast<float>(stuck) / total;
    // Holds both fills inside the bar, should rounding in the two widths carry their sum past the
    // right edge.
    dl->PushClipRect(r.Min, r.Max, true);
    if (done_w > 0)
        theme::gradient_rect(dl, {r.Min.x, r.Min.y, r.Min.x + done_w, r.Max.y}, theme::CornerRadius::all(0),
                             p.accent_grad_start, p.accent_grad_end);
    if (stuck_w > 0) kit::fill_rect(dl, ImRect({r.Min.x + done_w, r.Min.y}, {r.Min.x + done_w + stuck_w, r.Max.y}), 0, p.warning);
    dl->PopClipRect();
}

kit::Response check(kit::Id id, std::string_view status, float size, std::string_view label) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({size, size});
    // The logged value uses the screen's words: "blocked" becomes "stuck", and any unknown status
    // reads as "open", just as it is painted below.
    const std::string_view state = status == "done" ? "done" : status == "blocked" ? "stuck" : "open";
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Checkbox, label, state});
    kit::hand_cursor_if_hovered(resp);
    if (!visible(r)) return resp;
    const float radius = size * 0.5f;
    const ImRect glyph = kit::square_at(r.GetCenter(), size * 0.6f);
    if (status == "blocked") {
        circle(r, radius, p.warning);
        kit::paint_icon(painter(), glyph, icons::Icon::Alert, kit::rgba(0x1D1405FF));
    } else if (status == "done") {
        // The cast drops the fraction, so a size of 21 gives corners of 10 rather than 10.5. The
        // radius has to fit in 8 bits, which holds for sizes below 512.
        theme::gradient_rect(painter(), kit::to_theme(r), theme::CornerRadius::all(static_cast<std::uint8_t>(radius)),
                             p.accent_grad_start, p.accent_grad_end);
        kit::paint_icon(painter(), glyph, icons::Icon::Check, kit::k_white);
    } else if (resp.hovered) {
        circle(r, radius, p.accent_wash);
        // One point in from the square's edge: at size 20 the ring covers radii 7 to 9 inside a
        // wash of radius 10. Only open tasks change on hover.
        ring(r, radius - 1, 2, p.accent_line);
    } else {
        ring(r, radius - 1, 2, p.border_strong);
    }
    return resp;
}

kit::Response chip(kit::Id id, icons::Icon icon, std::string_view text, kit::Rgba fill, kit::Rgba ink, bool outlined) {
    const theme::Palette& p = theme::active();
    auto g = theme::layout_cached(theme::job(text, ink, 12, 600));
    // The text is laid out first because it sets the width: 28 before it (10 of margin, a 13-point
    // icon, a gap of 5) and 10 after, so text 50 wide makes a chip of 88.
    const ImRect r = kit::allocate({g->width + 38, 28});
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, text});
    kit::hand_cursor_if_hovered(resp);
    if (!visible(r)) return resp;
    ImDrawList* dl = painter();
    kit::fill_rect(dl, r, kit::k_pill, fill);
    if (outlined) kit::stroke_inside(dl, r, kit::k_pill, 1, resp.hovered ? p.border_strong : p.border);
    const float cy = r.GetCenter().y;
    kit::paint_icon(dl, kit::square_at({r.Min.x + 10 + 6.5f, cy}, 13), icon, ink);
    theme::paint_galley(dl, *g, {r.Min.x + 28, cy - g->height * 0.5f});
    return resp;
}

kit::Response icon_button(kit::Id id, icons::Icon icon, bool danger, std::string_view hover) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({28, 28});
    // The hover text is also the button's name in the widget log, as the icon alone has no words.
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, hover});
    kit::hand_cursor_if_hovered(resp);
    kit::hover_text(resp, hover);
    if (!visible(r)) return resp;
    kit::Rgba ink = p.text_faint;
    if (resp.hovered) {
        kit::fill_rect(painter(), r, 8, danger ? p.danger_soft : p.control_hover_bg);
        ink = danger ? p.danger : p.text;
    }
    kit::paint_icon(painter(), kit::square_at(r.GetCenter(), 15), icon, ink);
    return resp;
}

kit::Response row_bin(kit::Id id, ImVec2 size) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate(size);
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, "Delete"});
    kit::hand_cursor_if_hovered(resp);
    kit::hover_text(resp, "Delete");
    if (!visible(r)) return resp;
    // Measured from the top rather than the middle, so the icon stays beside the first line of a
    // tall row. The 28-point hover square therefore starts 4 points above the rectangle, but the
    // click area is still `r`.
    const ImVec2 c{r.GetCenter().x, r.Min.y + 10};
    if (resp.hovered) kit::fill_rect(painter(), kit::square_at(c, 28), 8, p.danger_soft);
    kit::paint_icon(painter(), kit::square_at(c, 15), icons::Icon::Trash, resp.hovered ? p.danger : p.text_faint);
    return resp;
}

void note_box(std::string_view note) {
    const theme::Palette& p = theme::active();
    kit::space(2);
    const float width = kit::available().x;
    auto g = [&] {
        theme::LayoutJob job = theme::job(note, p.text, 13, 400);
        // Leaves 29 points on the left for the margin, icon and gap, and 8 on the right: a width
        // of 300 wraps at 263. The floor of 1 keeps the limit positive in a very narrow pane.
        job.wrap.max_width = std::max(1.f, width - 10 - 8 - 13 - 6);
        return theme::layout_cached(job);
    }();
    // A short note still makes room for the icon and its 2-point drop, with 6 points above and
    // below, so the box is never under 27 high.
    const float h = std::max(13.f + 2, g->height) + 12;
    const ImRect r = kit::allocate({width, h});
    kit::interact(kit::auto_id(note), r, kit::Sense::Hover, {kit::Role::Label, note});
    if (!visible(r)) return;
    ImDrawList* dl = painter();
    dl->AddRectFilled(r.Min, r.Max, kit::to_draw(p.warning_soft), 8, ImDrawFlags_RoundCornersRight);
    kit::paint_icon(dl, ImRect({r.Min.x + 10, r.Min.y + 6 + 2}, {r.Min.x + 23, r.Min.y + 6 + 15}), icons::Icon::Alert,
                    p.warning);
    theme::paint_galley(dl, *g, {r.Min.x + 10 + 13 + 6, r.Min.y + 6});
    // Painted last, over the box's left edge, whose corners were left square to meet it.
    dl->AddRectFilled(r.Min, {r.Min.x + 3, r.Max.y}, kit::to_draw(p.warning));
}

kit::EditResponse small_field(kit::Id id, std::string& text, std::string_view hint, float width) {
    const ImRect r = kit::allocate({width, 34});
    // Taken before the cursor goes back into the rectangle. The field then lays itself out inside
    // a column of its own width, and the outer layout resumes from here as if only the fixed
    // rectangle had been placed.
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(r.Min);
    kit::begin_column(r.Min.x, width);
    kit::EditResponse resp = kit::field_with(id, text, hint, 34, std::nullopt, 8);
    kit::end_column();
    kit::return_cursor(after);
    return resp;
}

}  // namespace tarnwick::tasks
