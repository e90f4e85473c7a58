// Reserving a place in a draw list and filling it later in the frame: a
// highlight painted behind a row that is only known once the row is drawn.
#pragma once
#include <imgui.h>

#include <functional>

namespace tarnwick::ui::kit {

// A place in `list` between what was drawn before and what comes after.
struct PaintSlot {
    ImDrawList* list = nullptr;
    int cmd = -1;  // the draw command standing for the place
};

// Marks the place in `list` (usually ImGui::GetWindowDrawList()) for this frame.
PaintSlot reserve_paint(ImDrawList* list);
// Paints into the slot: `paint` draws untextured shapes on the draw list it
// is given; they end up behind everything drawn after the reservation. Once
// per slot; the slot keeps the clip rectangle it had when reserved.
void fill_paint(const PaintSlot& slot, const std::function<void(ImDrawList*)>& paint);

}  // namespace tarnwick::ui::kit
