/*
 * Lays out, senses and paints a round icon button in the current ImGui window. button() claims a
 * square at the layout cursor, lets ButtonBehavior decide hover and click, and passes the result
 * to paint_look. paint_button goes straight to paint_look, so a control sensed elsewhere looks the
 * same. The overloads without a cache argument use texture_cache().
 */
#include "icons/button.hpp"

#include <imgui_internal.h>

#include <cmath>

#include "icons/glyph.hpp"

namespace tarnwick::icons {
namespace {

void paint_look(ImDrawList* painter, const ImRect& bb, Icon icon, ImU32 tint, bool hovered, const ButtonLook& look,
                TextureCache& cache) {
    const ImVec2 c = bb.GetCenter();
    const float side = bb.GetWidth();
    if (hovered) {
        painter->AddCircleFilled(c, side * 0.5f, look.hover_fill);
        painter->AddCircle(c, side * 0.5f, look.hover_stroke, 0, 1.f);
    }
    // The glyph gets a whole number of points: a side of 25 gives 12.5, rounded to 13.
    const float g = std::round(side * 0.5f);
    glyph(painter, {c.x - g * 0.5f, c.y - g * 0.5f}, {c.x + g * 0.5f, c.y + g * 0.5f}, icon, tint, cache,
          pixels_per_point());
}

}  // namespace

void paint_button(ImDrawList* painter, const ImRect& bb, Icon icon, ImU32 tint, bool hovered,
                  const ButtonLook& look) {
    paint_look(painter, bb, icon, tint, hovered, look, texture_cache());
}

ButtonResponse button(std::string_view id, Icon icon, ImU32 tint, float side, const ButtonLook& look) {
    return button(id, icon, tint, side, look, texture_cache());
}

ButtonResponse button(std::string_view id, Icon icon, ImU32 tint, float side, const ButtonLook& look,
                      TextureCache& cache) {
    ButtonResponse out;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return out;
    const ImGuiID gid = window->GetID(id.data(), id.data() + id.size());
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, {pos.x + side, pos.y + side});
    out.min = bb.Min;
    out.max = bb.Max;
    ImGui::ItemSize(bb);
    // A clipped button stops here, but its space is already claimed and min and max are set, so
    // the layout stays put while it is scrolled out of view.
    if (!ImGui::ItemAdd(bb, gid)) return out;

    bool hovered = false, held = false;
    out.clicked = ImGui::ButtonBehavior(bb, gid, &hovered, &held);
    out.hovered = hovered;

    paint_look(window->DrawList, bb, icon, tint, hovered, look, cache);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return out;
}

}  // namespace tarnwick::icons
