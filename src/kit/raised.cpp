/*
 * Builds the shared popup look from the active palette and paints a look over the current ImGui
 * window, shadow first and frame after it, so that the fill covers the shadow's middle.
 */
#include "kit/raised.hpp"

#include <imgui_internal.h>

#include "theme/palette.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {

Raised popup_look(float rounding) {
    const theme::Palette& p = theme::active();
    Raised look;
    look.frame.fill = p.popup_bg;
    look.frame.stroke = p.border_strong;
    look.frame.stroke_width = 1;
    look.frame.rounding = rounding;
    look.shadow = p.shadow;
    return look;
}

void paint_raised(const Raised& look) {
    // The rectangle is that of ImGui's current window, so the call belongs inside the area and
    // before its content, which the fill would otherwise cover.
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImRect rect = w->Rect();
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    {
        // The shadow falls outside the window, which would clip it.
        const Clip everywhere(w->DrawList, ImRect(vp->Pos, {vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y}), false);
        ImRect moved = rect;
        moved.Translate(look.shadow_offset);
        shadow(w->DrawList, moved, look.frame.rounding, look.shadow, look.shadow_blur);
    }
    Frame paint = look.frame;
    paint.margin = {};
    paint_frame(w->DrawList, rect, paint);
}

}  // namespace tarnwick::ui::kit
