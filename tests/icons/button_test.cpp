// The round icon button in a headless toolkit context: layout, hover circle,
// click, and the glyph at half the side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "headless.hpp"
#include "icons/button.hpp"
#include "icons/texture_cache.hpp"

namespace tarnwick::icons {
namespace {

constexpr ButtonLook k_look{IM_COL32(1, 2, 3, 40), IM_COL32(4, 5, 6, 50)};
constexpr ImU32 k_tint = IM_COL32(200, 100, 50, 255);

// What one frame of the button painted and answered.
struct Frame {
    ButtonResponse response;
    int fill_vertices = 0;
    int stroke_vertices = 0;
    int glyph_vertices = 0;
    ImVec2 glyph_min{1e9f, 1e9f}, glyph_max{-1e9f, -1e9f};
};

// Members are built in order and destroyed in reverse, so the toolkit context outlives the cache,
// and the counter exists before the texture callback that increments it through the captured this.
struct IconButton : ::testing::Test {
    test::Headless ui;
    int made = 0;
    TextureCache cache{TextureMaker{[this](const Image& img, std::string&) -> std::optional<ImTextureID> {
                                        ++made;
                                        EXPECT_EQ(img.width, 16);  // half of 32 points at 1 pixel per point
                                        // An arbitrary non-null id is enough, since nothing here
                                        // renders and the id is never followed.
                                        return reinterpret_cast<ImTextureID>(std::uintptr_t{7});
                                    },
                                    [](ImTextureID) {}}};

    // Runs one whole frame. Input events are queued before ui.begin() because NewFrame is what
    // consumes them; queued later, they would only act on the next frame.
    Frame frame(ImVec2 mouse, bool down) {
        ImGui::GetIO().AddMousePosEvent(mouse.x, mouse.y);
        ImGui::GetIO().AddMouseButtonEvent(0, down);
        ui.begin();
        ImGui::SetCursorScreenPos({20, 30});
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Only vertices added after this point belong to the button.
        const int before = dl->VtxBuffer.Size;
        Frame f;
        f.response = button("close", Icon::X, k_tint, 32.f, k_look, cache);
        for (int i = before; i < dl->VtxBuffer.Size; ++i) {
            const auto& v = dl->VtxBuffer[i];
            // The three colours differ, so a vertex's colour tells which part it belongs to.
            // Anti-aliasing fringe vertices have zero alpha and match none of them.
            if (v.col == k_look.hover_fill) ++f.fill_vertices;
            if (v.col == k_look.hover_stroke) ++f.stroke_vertices;
            if (v.col == k_tint) {
                ++f.glyph_vertices;
                f.glyph_min = {std::min(f.glyph_min.x, v.pos.x), std::min(f.glyph_min.y, v.pos.y)};
                f.glyph_max = {std::max(f.glyph_max.x, v.pos.x), std::max(f.glyph_max.y, v.pos.y)};
            }
        }
        EXPECT_FLOAT_EQ(ImGui::GetCursorScreenPos().y, 30.f + 32.f + ImGui::GetStyle().ItemSpacing.y)
            << "the button takes its square in the layout";
        ui.end();
        return f;
    }
};

TEST_F(IconButton, IdleShowsOnlyTheGlyphAtHalfTheSideCentred) {
    // The pointer is inside the 400 x 300 window but well outside the button, which spans (20, 30)
    // to (52, 62).
    auto f = frame({300, 250}, false);
    EXPECT_FALSE(f.response.hovered);
    EXPECT_FALSE(f.response.clicked);
    EXPECT_EQ(f.fill_vertices, 0);
    EXPECT_EQ(f.stroke_vertices, 0);
    // Four vertices are one textured quad.
    EXPECT_EQ(f.glyph_vertices, 4);
    // A 16-point square in the middle of the 32-point button at (20, 30).
    EXPECT_FLOAT_EQ(f.glyph_min.x, 28.f);
    EXPECT_FLOAT_EQ(f.glyph_min.y, 38.f);
    EXPECT_FLOAT_EQ(f.glyph_max.x, 44.f);
    EXPECT_FLOAT_EQ(f.glyph_max.y, 54.f);
    EXPECT_FLOAT_EQ(f.response.min.x, 20.f);
    EXPECT_FLOAT_EQ(f.response.max.y, 62.f);
}

TEST_F(IconButton, HoverPaintsTheCircleAndAPressAndReleaseClicks) {
    // Dear ImGui looks for the hovered window among those it already knows, so one frame must run
    // before a hover can register.
    frame({300, 250}, false);
    auto hover = frame({36, 46}, false);
    EXPECT_TRUE(hover.response.hovered);
    EXPECT_FALSE(hover.response.clicked);
    // More than eight vertices rules out a plain rectangle, which needs only four.
    EXPECT_GT(hover.fill_vertices, 8);
    EXPECT_GT(hover.stroke_vertices, 8);
    EXPECT_EQ(hover.glyph_vertices, 4);
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);

    // The click is answered on the release, not on the press, so the two need separate frames with
    // the pointer held over the button.
    auto press = frame({36, 46}, true);
    EXPECT_FALSE(press.response.clicked);
    auto release = frame({36, 46}, false);
    EXPECT_TRUE(release.response.clicked);
    EXPECT_EQ(made, 1) << "one texture for every frame of the button";
}

TEST_F(IconButton, TheWholeSquareSensesThePointer) {
    // The square senses the pointer, not only the circle.
    frame({300, 250}, false);
    // One point in from the corner at (20, 30). The centre is (36, 46), so the pointer is about 21
    // points away, outside a circle of radius 16 but inside the square.
    auto corner = frame({21, 31}, false);
    EXPECT_TRUE(corner.response.hovered);
}

}  // namespace
}  // namespace tarnwick::icons
