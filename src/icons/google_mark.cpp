#include "icons/google_mark.hpp"

#include <algorithm>
#include <numbers>

namespace tarnwick::icons {

void google_mark(ImDrawList* dl, const ImRect& r) {
    constexpr ImU32 k_blue = IM_COL32(0x42, 0x85, 0xF4, 0xFF);
    constexpr ImU32 k_green = IM_COL32(0x34, 0xA8, 0x53, 0xFF);
    constexpr ImU32 k_yellow = IM_COL32(0xFB, 0xBC, 0x05, 0xFF);
    constexpr ImU32 k_red = IM_COL32(0xEA, 0x43, 0x35, 0xFF);
    constexpr float deg = std::numbers::pi_v<float> / 180.f;
    const float side = std::min(r.GetWidth(), r.GetHeight());
    const ImVec2 c = r.GetCenter();
    const float stroke = side * 0.2f;
    const float radius = side * 0.5f - stroke * 0.5f;
    // Angles run clockwise from the right (screen y grows downwards); the
    // opening sits between the red arc's end and the bar.
    struct Arc {
        float from, to;
        ImU32 colour;
    };
    const Arc arcs[] = {{0, 48, k_blue}, {48, 135, k_green}, {135, 212, k_yellow}, {212, 318, k_red}};
    for (const Arc& a : arcs) {
        dl->PathArcTo(c, radius, a.from * deg, a.to * deg, 16);
        dl->PathStroke(a.colour, 0, stroke);
    }
    dl->AddRectFilled({c.x - stroke * 0.05f, c.y - stroke * 0.5f}, {c.x + radius + stroke * 0.5f, c.y + stroke * 0.5f},
                      k_blue);
}

}  // namespace tarnwick::icons
