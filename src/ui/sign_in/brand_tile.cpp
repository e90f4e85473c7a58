/*
 * Reserves a square in the layout, then paints a soft glow, the accent tile and the white mark
 * over it, with radius and inset scaled from `size`.
 */
#include "ui/sign_in/brand_tile.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "icons/glyph.hpp"
#include "theme/palette.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui {

void brand_tile(float size) {
    const ImRect r = kit::allocate({size, size});
    kit::interact(kit::auto_id("brand-tile"), r, kit::Sense::Hover, {kit::Role::Other, "brand-tile"});
    // Space and hover are registered before this test, so a tile scrolled out of view still holds
    // its place.
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float radius = std::clamp(std::trunc(0.3f * size), 0.f, 255.f);
    ImRect glow = r;
    glow.Translate({0, 8});
    kit::shadow(dl, glow, radius, theme::active().accent_glow, 26);
    kit::accent_fill(dl, r, radius);
    ImRect mark = r;
    mark.Expand(-0.26f * size);
    kit::paint_icon(dl, mark, icons::Icon::Brand, kit::k_white);
}

}  // namespace tarnwick::ui
