/*
 * Places the items in one pass, tracking how far the line has run and its tallest item; only x is
 * mirrored for right to left, so both directions break at the same items.
 */
#include "kit/flow.hpp"

#include <algorithm>

namespace tarnwick::ui::kit {

Flow flow(const std::vector<ImVec2>& sizes, float left, float top, float width, ImVec2 gap, bool right_to_left) {
    Flow out;
    out.rects.reserve(sizes.size());
    const float right = left + std::max(0.f, width);
    float along = 0;  // distance from the line's starting edge to the next item
    float y = top, line_h = 0;
    bool first_on_line = true;
    for (const ImVec2& s : sizes) {
        float start = first_on_line ? 0.f : along + gap.x;
        // With width 100 and gap 10, items of 60 and 40 would end at 110, so the second wraps.
        if (!first_on_line && start + s.x > width) {
            y += line_h + gap.y;
            line_h = 0;
            start = 0;
        }
        const float x = right_to_left ? right - start - s.x : left + start;
        out.rects.emplace_back(ImVec2{x, y}, ImVec2{x + s.x, y + s.y});
        along = start + s.x;
        line_h = std::max(line_h, s.y);
        first_on_line = false;
        out.height = std::max(out.height, y + s.y - top);
    }
    return out;
}

}  // namespace tarnwick::ui::kit
