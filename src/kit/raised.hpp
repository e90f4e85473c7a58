// The look of floating surfaces that stand over the screen (dialogs, the
// account menu): a shadow that falls outside their window, then the
// frame's fill and stroke. Painted first inside the floating area, into
// its own draw list, so it stacks with the area. Nothing is kept.
#pragma once
#include <imgui.h>

#include "kit/colour.hpp"
#include "kit/panels.hpp"

namespace tarnwick::ui::kit {

struct Raised {
    Frame frame;                // fill, stroke, corners (its margin is the area's own)
    ImVec2 shadow_offset{0, 18};
    float shadow_blur = 50;
    Rgba shadow = k_transparent;
};

// The look dialogs and popup menus share: the opaque popup fill, a 1-point
// strong border, the palette's shadow 18 points down, blurred over 50.
Raised popup_look(float rounding);

// Inside a floating area just begun: paints `look` over the area's window.
void paint_raised(const Raised& look);

}  // namespace tarnwick::ui::kit
