// A wrapping row placed in one go: items of known sizes flow along a line
// and continue on the next when the line is full, each line aligned to its
// top. Right to left, the first item stands at the right edge and each line
// hugs it (an own message's attachments and reactions). Pure arithmetic.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

namespace tarnwick::ui::kit {

struct Flow {
    std::vector<ImRect> rects;  // one per item, in order
    float height = 0;           // from the top to the lowest item's bottom (0 without items)
};

// Places `sizes` from (left, top) in a line `width` wide, `gap` apart in
// both directions. An item wider than the line takes a line of its own.
Flow flow(const std::vector<ImVec2>& sizes, float left, float top, float width, ImVec2 gap, bool right_to_left);

}  // namespace tarnwick::ui::kit
