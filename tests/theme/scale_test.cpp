// Pixels per point: sizes for baking fonts and icons, and the window's pixel
// input turned into points once per frame.
#include <gtest/gtest.h>

#include "support/driver.hpp"
#include "theme/scale.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

struct ScaleGuard {
    ~ScaleGuard() { theme::set_pixels_per_point(1.f); }
};

TEST(Scale, FontAndIconSizesFollowTheScale) {
    ScaleGuard guard;
    struct Case {
        float scale, points;
        float font;
        int icon;
    } cases[] = {
        {1.f, 15.f, 15.f, 15}, {2.f, 15.f, 30.f, 30}, {1.25f, 15.f, 18.75f, 19}, {1.5f, 0.2f, 0.3f, 1}, {0.f, 16.f, 16.f, 16},
    };
    for (const auto& c : cases) {
        theme::set_pixels_per_point(c.scale);
        EXPECT_FLOAT_EQ(theme::font_pixels(c.points), c.font) << c.scale;
        EXPECT_EQ(theme::icon_pixels(c.points), c.icon) << c.scale;
    }
    theme::set_pixels_per_point(2.f);
    EXPECT_FLOAT_EQ(theme::snap(10.3f), 10.5f);
}

TEST(Scale, WindowPixelsBecomePointsOnce) {
    ScaleGuard guard;
    test::Driver d({1000, 800});
    theme::set_pixels_per_point(2.f);
    ImGuiIO& io = ImGui::GetIO();
    for (int frame = 0; frame < 3; ++frame) {
        io.DisplaySize = {1000, 800};  // as the window backend sets it, in pixels
        io.DisplayFramebufferScale = {1, 1};
        if (frame == 0) {
            // A press and a move in one frame: the move is held back to the
            // next frame, already converted, and must not be converted again.
            io.AddMousePosEvent(400, 300);
            io.AddMouseButtonEvent(0, true);
            io.AddMousePosEvent(600, 300);
        }
        theme::convert_input_to_points(io);
        ImGui::NewFrame();
        EXPECT_FLOAT_EQ(io.DisplaySize.x, 500);
        EXPECT_FLOAT_EQ(io.DisplayFramebufferScale.x, 2);
        EXPECT_FLOAT_EQ(io.FontGlobalScale, 0.5f);
        EXPECT_FLOAT_EQ(io.MousePos.x, frame == 0 ? 200 : 300) << "frame " << frame;
        EXPECT_FLOAT_EQ(io.MousePos.y, 150) << "frame " << frame;
        ImGui::Render();
    }
}

}  // namespace
}  // namespace tarnwick
