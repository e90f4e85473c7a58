// Lists of rows of one height: the whole list takes its place in the
// layout, and only the rows inside the window's visible part are drawn, so
// a long list costs what a screenful does.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>

#include "kit/layout.hpp"

namespace tarnwick::ui::home {

// Reserves `count` rows of `height`, `gap` apart, over the available width,
// and calls `draw(index, rect)` for each visible one, in order.
template <class Draw>
void fixed_rows(std::size_t count, float height, float gap, Draw&& draw) {
    if (count == 0) return;
    const float width = kit::available().x;
    const float pitch = height + gap;
    const ImRect all = kit::allocate({width, static_cast<float>(count) * pitch - gap});
    const ImVec2 after = ImGui::GetCursorScreenPos();
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    std::size_t i = clip.Min.y > all.Min.y ? static_cast<std::size_t>((clip.Min.y - all.Min.y) / pitch) : 0;
    for (; i < count; ++i) {
        const float y = all.Min.y + static_cast<float>(i) * pitch;
        if (y > clip.Max.y) break;
        draw(i, ImRect({all.Min.x, y}, {all.Min.x + width, y + height}));
    }
    kit::return_cursor(after);
}

}  // namespace tarnwick::ui::home
