/*
 * Paints the splash into ImGui's background draw list: a gradient with a different colour at each
 * corner, a word centred just above the middle and a rotating arc below it. The arc's angle comes
 * from the caller's clock alone, so nothing is kept between frames, and each draw asks for the
 * next.
 */
#include "ui/splash.hpp"

#include <imgui.h>

#include <chrono>
#include <cmath>

#include "ui/kit/repaint.hpp"

namespace tarnwick::ui {
namespace {

// The arc spans 4.2 radians, about 241 degrees, and the gap makes the turning visible. At 5
// radians a second a full turn takes about 1.26 seconds.
void spinner(ImDrawList* dl, ImVec2 centre, float radius, double t, ImU32 colour) {
    constexpr int segments = 24;
    const float start = static_cast<float>(t * 5.0);
    dl->PathClear();
    // 24 segments need 25 points, hence the inclusive bound.
    for (int i = 0; i <= segments; ++i) {
        float a = start + static_cast<float>(i) / segments * 4.2f;
        dl->PathLineTo({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
    }
    dl->PathStroke(colour, 0, radius * 0.22f);
}

}  // namespace

void draw_splash(double t) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    dl->AddRectFilledMultiColor(vp->Pos, {vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y},
                                IM_COL32(24, 26, 38, 255), IM_COL32(30, 28, 48, 255),
                                IM_COL32(18, 20, 30, 255), IM_COL32(20, 22, 34, 255));
    const char* word = "Tarnwick";
    ImFont* font = ImGui::GetFont();
    float size = font->FontSize * 2.2f;
    ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0, word);
    ImVec2 centre{vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f};
    dl->AddText(font, size, {centre.x - text.x * 0.5f, centre.y - text.y - 12}, IM_COL32(236, 238, 248, 255), word);
    spinner(dl, {centre.x, centre.y + 28}, 11.f, t, IM_COL32(124, 138, 255, 255));
    // The spinner moves: draw again at about 30 frames a second while shown.
    kit::repaint_after(std::chrono::milliseconds(33));
}

}  // namespace tarnwick::ui
