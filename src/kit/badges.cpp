/*
 * Formats counts for badges and paints the stand-alone pill, whose width is measured from the same
 * text, size and weight that are then drawn.
 */
#include "kit/badges.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "theme/fonts.hpp"
#include "theme/text.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {

// Only the upper end is capped: 99 stays "99", 100 becomes "99+".
std::string badge_text(long count) { return count > 99 ? "99+" : std::to_string(count); }

std::string segment_badge_text(long count) { return std::to_string(std::min(count, 99L)); }

float pill_width(const std::string& text) {
    const float tw = theme::layout_cached(theme::job(text, theme::WHITE, 10.5f, 700))->width;
    // A text 4 wide would give 14, so the minimum of 17 applies and the badge is as wide as
    // pill_count is high; a text 15 wide gives 25.
    return std::max(tw + 10.f, 17.f);
}

void pill_count(long count, Rgba fill, Rgba text_colour) {
    const std::string text = badge_text(count);
    const ImRect r = allocate({pill_width(text), 17});
    interact(auto_id("pill-count"), r, Sense::Hover, {Role::Label, text, text});
    // Space and interaction come first, so a pill out of view still holds its place in the row.
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    fill_rect(dl, r, 9, fill);
    theme::paint_text(dl, theme::CENTER_CENTER, text, text_colour, r.GetCenter(), 10.5f, 700);
}

}  // namespace tarnwick::ui::kit
