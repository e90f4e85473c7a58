/*
 * Lays text out through the theme's cached layout, reserves room for it, logs it as a label and
 * paints it. The plain forms share one path, where the reserved and the logged rectangle are the
 * same; centred text reserves the full width but logs only the text.
 */
#include "kit/labels.hpp"

#include <algorithm>
#include <cmath>

#include "theme/fonts.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {
namespace {

Response place(std::string_view text, const theme::Galley& galley) {
    const ImRect r = allocate({galley.width, galley.height});
    const Response resp = interact(auto_id(text), r, Sense::Hover, {Role::Label, text});
    // Only painting is skipped when clipped; the room is still reserved and the label logged, so
    // scrolling does not shift the layout.
    if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), galley, r.Min);
    return resp;
}

}  // namespace

Response label(std::string_view text, Rgba colour, float size, int weight) {
    return place(text, *theme::layout_cached(theme::job(text, colour, size, weight)));
}

Response wrapped_label(std::string_view text, Rgba colour, float size, float width, int weight, bool centred) {
    theme::LayoutJob job = theme::job(text, colour, size, weight);
    // Keeps a zero or negative width, as in a collapsed panel, from reaching the layout.
    job.wrap.max_width = std::max(1.f, width);
    job.wrap.break_anywhere = false;
    if (!centred) return place(text, *theme::layout_cached(job));
    // Centred in the whole width: a single row is as wide as its text, so
    // centring the rows among themselves alone would leave it at the left.
    job.halign = theme::HAlign::Center;
    const theme::Galley& galley = *theme::layout_cached(job);
    const ImRect line = allocate({std::max(width, galley.width), galley.height});
    // Text 80 wide in a width of 200 starts 60 points in, floored to a whole point; text wider
    // than the width starts at the left edge.
    const float x = std::floor(line.Min.x + std::max(0.f, line.GetWidth() - galley.width) * 0.5f);
    const ImRect r({x, line.Min.y}, {x + galley.width, line.Max.y});
    const Response resp = interact(auto_id(text), r, Sense::Hover, {Role::Label, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), galley, r.Min);
    return resp;
}

}  // namespace tarnwick::ui::kit
