// The blurred shadow's solid core follows each corner's own radius, so a
// bubble with one sharp corner casts a shadow with one sharp corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "support/driver.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

const kit::Rgba k_ink = kit::rgba(0x204060ff);
const ImRect k_box({100, 100}, {300, 160});

// For each corner (nw, ne, sw, se): how far in from the box's corner, along
// both edges, the solid core comes closest on the diagonal.
std::array<float, 4> core_reach(const std::function<void(ImDrawList*)>& paint) {
    test::Driver d;
    std::array<float, 4> reach{1e9f, 1e9f, 1e9f, 1e9f};
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int from = dl->VtxBuffer.Size;
        paint(dl);
        for (int i = from; i < dl->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = dl->VtxBuffer[i];
            if (v.col != kit::to_draw(k_ink)) continue;
            const float left = v.pos.x - k_box.Min.x, right = k_box.Max.x - v.pos.x;
            const float top = v.pos.y - k_box.Min.y, bottom = k_box.Max.y - v.pos.y;
            reach[0] = std::min(reach[0], (left + top) * 0.5f);
            reach[1] = std::min(reach[1], (right + top) * 0.5f);
            reach[2] = std::min(reach[2], (left + bottom) * 0.5f);
            reach[3] = std::min(reach[3], (right + bottom) * 0.5f);
        }
        kit::end_screen();
    });
    d.frames(1);
    return reach;
}

// Where the core's corner lies for a radius, with half the blur inside.
float expected_reach(float radius, float blur) {
    const float inset = radius + blur * 0.5f;
    return inset - radius * std::sqrt(0.5f);
}

TEST(Shadow, EachCornerOfTheCoreHasItsOwnRadius) {
    const auto own = core_reach([](ImDrawList* dl) { kit::shadow(dl, k_box, theme::CornerRadius{16, 4, 16, 16}, k_ink, 3); });
    EXPECT_NEAR(own[0], expected_reach(16, 3), 0.01f);
    EXPECT_NEAR(own[1], expected_reach(4, 3), 0.01f) << "the sharp top-right corner of an own message";
    EXPECT_NEAR(own[2], expected_reach(16, 3), 0.01f);
    EXPECT_NEAR(own[3], expected_reach(16, 3), 0.01f);

    const auto same = core_reach([](ImDrawList* dl) { kit::shadow(dl, k_box, 16.f, k_ink, 3); });
    const auto all = core_reach([](ImDrawList* dl) { kit::shadow(dl, k_box, theme::CornerRadius::all(16), k_ink, 3); });
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(same[c], expected_reach(16, 3), 0.01f) << c;
        EXPECT_FLOAT_EQ(all[c], same[c]) << "one radius or four equal ones paint the same";
    }
}

TEST(Shadow, RadiiBeyondHalfTheShorterSideAreLimited) {
    // 60 points high: a radius of 255 is a pill of radius 30, with the blur inside it.
    const auto pill = core_reach([](ImDrawList* dl) { kit::shadow(dl, k_box, theme::CornerRadius{255, 0, 0, 255}, k_ink, 3); });
    EXPECT_NEAR(pill[0], 30 - 28.5f * std::sqrt(0.5f), 0.01f);
    EXPECT_NEAR(pill[1], expected_reach(0, 3), 0.01f);
    EXPECT_NEAR(pill[3], pill[0], 0.01f);
}

}  // namespace
}  // namespace tarnwick
