/*
 * Lays out a tile with a spinner under it as a column, and can paint that over the main viewport.
 * The column works from the layout cursor and the available size, so it needs an area already
 * begun; draw_splash begins one after painting the background.
 */
#include "ui/splash/splash.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "ui/sign_in/brand_tile.hpp"
#include "kit/anim.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"

namespace tarnwick::ui {
namespace {

// Places the next item of width `w` centred in the available width.
void centre_next(float w) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos({at.x + std::max(0.f, (kit::available().x - w) * 0.5f), at.y});
}

}  // namespace

void opening() {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // The top gap is 36% of the height, rounded to 1/32: 333 gives 119.875.
    const float skip = std::round(0.36f * kit::available().y * 32.f) / 32.f;
    ImGui::SetCursorScreenPos({start.x, start.y + skip});
    centre_next(72);
    brand_tile(72);
    // The x returns to the column's left edge because centre_next measures from the cursor.
    ImGui::SetCursorScreenPos({start.x, ImGui::GetCursorScreenPos().y});
    kit::space(22);
    centre_next(18);
    kit::spinner(18, theme::active().text_faint);
}

void draw_splash() {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    theme::paint_ambient(kit::layer_list(kit::Layer::Background),
                         {vp->Pos.x, vp->Pos.y, vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y});
    kit::begin_screen(kit::id_of("splash"));
    kit::begin_central(kit::id_of("splash-body"));
    opening();
    kit::end_central();
    kit::end_screen();
}

}  // namespace tarnwick::ui
