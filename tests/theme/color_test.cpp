// Premultiplied colours: arithmetic on the stored bytes, conversion to Dear
// ImGui's straight alpha at the draw call, and the opacity stack.
#include <gtest/gtest.h>

#include "support/driver.hpp"
#include "kit/colour.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

ImU32 straight(int r, int g, int b, int a) { return IM_COL32(r, g, b, a); }

TEST(Colour, ReadsRRGGBBAAAsStored) {
    EXPECT_EQ(kit::rgba(0x7b5cffff), (kit::Rgba{0x7b, 0x5c, 0xff, 0xff}));
    EXPECT_EQ(kit::rgba(0x09090909), (kit::Rgba{9, 9, 9, 9}));
    EXPECT_EQ(kit::from_straight(0xFF, 0x6B, 0x81, 140), (kit::Rgba{140, 59, 71, 140}));
}

TEST(Colour, ScaledAndMixedOnTheStoredBytes) {
    struct Case {
        kit::Rgba in;
        float f;
        kit::Rgba out;
    } scaled[] = {
        {kit::rgba(0xfb7185ff), 0.35f, {88, 40, 47, 89}},    // a border at 35 %
        {kit::rgba(0x25111426), 1.6f, {59, 27, 32, 61}},     // a brighter hover fill
        {kit::rgba(0xffffffff), 1.6f, {255, 255, 255, 255}},  // kept at 255
        {kit::rgba(0x3e367880), 0.f, {0, 0, 0, 0}},
    };
    for (const auto& c : scaled) EXPECT_EQ(kit::scaled(c.in, c.f), c.out) << c.f;
    // Halfway from 3d3489ff to 4c40a6ff: (61+76)/2 + 0.5 = 69, ...
    EXPECT_EQ(kit::mix(kit::rgba(0x3d3489ff), kit::rgba(0x4c40a6ff), 0.5f), (kit::Rgba{69, 58, 152, 255}));
    EXPECT_EQ(kit::mix(kit::rgba(0x00000000), kit::rgba(0xffffffff), 2.f), kit::k_white);  // t kept in 0..1
}

TEST(Colour, ConvertedToStraightAlphaAtTheDrawCall) {
    test::Driver d;  // a context for the opacity stack
    struct Case {
        kit::Rgba in;
        ImU32 out;
    } cases[] = {
        {kit::rgba(0xecebf7ff), straight(0xec, 0xeb, 0xf7, 0xff)},
        {kit::rgba(0x09090909), straight(255, 255, 255, 9)},      // white at 3.5 %
        {kit::rgba(0x00000073), straight(0, 0, 0, 0x73)},         // shadow
        {kit::rgba(0x3e367880), straight(124, 108, 239, 128)},   // accent glow
        {kit::rgba(0x00000000), 0},
        {kit::Rgba{40, 0, 0, 20}, straight(255, 0, 0, 20)},       // out of range: kept at 255
    };
    for (const auto& c : cases) EXPECT_EQ(kit::to_draw(c.in), c.out);
    ImVec4 v = kit::to_style(kit::rgba(0x3e367880));
    EXPECT_NEAR(v.x, 124 / 255.f, 1e-6);
    EXPECT_NEAR(v.w, 128 / 255.f, 1e-6);
}

TEST(Colour, OpacityStackMultipliesDrawnColoursAndDearImGuisAlpha) {
    test::Driver d;
    float inner_opacity = -1, style_alpha = -1, after = -1;
    ImU32 inner_colour = 0;
    d.set_screen([&] {
        kit::Opacity half(0.5f);
        {
            kit::Opacity fifth(0.4f);
            inner_opacity = kit::opacity();
            inner_colour = kit::to_draw(kit::rgba(0xffffffff));
            style_alpha = ImGui::GetStyle().Alpha;
        }
        after = kit::opacity();
    });
    d.frame();
    EXPECT_FLOAT_EQ(inner_opacity, 0.2f);
    EXPECT_EQ(inner_colour, straight(255, 255, 255, 51));
    EXPECT_FLOAT_EQ(style_alpha, 0.2f);
    EXPECT_FLOAT_EQ(after, 0.5f);
    d.set_screen([&] { after = kit::opacity(); });
    d.frame();
    EXPECT_FLOAT_EQ(after, 1.f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 1.f);
}

}  // namespace
}  // namespace tarnwick
