#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <set>

#include "theme/painters.hpp"

namespace tarnwick::theme {
namespace {

TEST(GlowMesh, VertexAndTriangleCountsAndRingColours) {
    const Rect rect{10, 20, 1010, 820};
    const Glow& g = MIDNIGHT.glows.items[0];  // (0.12, -0.12), 1100 x 760, 1b183538
    const Mesh m = glow_mesh(rect, g);
    EXPECT_EQ(m.positions.size(), 577u);
    EXPECT_EQ(m.colors.size(), 577u);
    EXPECT_EQ(m.indices.size(), 3u * 1104u);
    // Centre at rect.min + at x size; full colour there.
    EXPECT_FLOAT_EQ(m.positions[0].x, 10 + 0.12f * 1000);
    EXPECT_FLOAT_EQ(m.positions[0].y, 20 - 0.12f * 800);
    EXPECT_EQ(m.colors[0], g.color);
    // Ring 12, angle 0 and a quarter turn: the full radii (0.6 x size), y down.
    const std::size_t ring12 = 1 + 11 * 48;
    EXPECT_NEAR(m.positions[ring12].x - m.positions[0].x, 660, 1e-3);
    EXPECT_NEAR(m.positions[ring12 + 12].y - m.positions[0].y, 456, 1e-3);
    EXPECT_EQ(m.colors[ring12], TRANSPARENT);
    // Ring 6: (1 - 0.5)^1.6 = 0.3299 of 1b 18 35 38 -> 09 08 11 12.
    EXPECT_EQ(hex_of(m.colors[1 + 5 * 48]), 0x09081112u);
    // Every index is in range and every vertex is used.
    std::set<std::uint32_t> used(m.indices.begin(), m.indices.end());
    EXPECT_EQ(used.size(), 577u);
    EXPECT_EQ(*used.rbegin(), 576u);
    // The fan closes back onto ring 1's first vertex.
    EXPECT_EQ(m.indices[3 * 47 + 2], 1u);
}

// A context with a built default font atlas for draw-list checks.
struct DrawContext {
    DrawContext() {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {800, 600};
        io.DeltaTime = 1.f / 60;
        io.Fonts->Build();
        ImGui::NewFrame();
        dl = ImGui::GetBackgroundDrawList();
    }
    ~DrawContext() {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
    ImDrawList* dl = nullptr;
};

TEST(Ambient, FillsThenPaintsEachGlowClippedToTheRectangle) {
    DrawContext ctx;
    const auto saved = ACTIVE;
    ACTIVE = 0;
    const int v0 = ctx.dl->VtxBuffer.Size;
    paint_ambient(ctx.dl, {100, 100, 500, 400});
    ACTIVE = saved;
    // One filled rectangle (4 vertices) and three 577-vertex glows.
    EXPECT_EQ(ctx.dl->VtxBuffer.Size - v0, 4 + 3 * 577);
    EXPECT_EQ(ctx.dl->VtxBuffer[v0].col, theme::to_draw(MIDNIGHT.window_bg));
    // Everything was drawn under a clip rectangle no larger than the one given.
    bool clipped = false;
    for (const ImDrawCmd& cmd : ctx.dl->CmdBuffer) {
        if (cmd.ElemCount == 0) continue;
        EXPECT_GE(cmd.ClipRect.x, 100);
        EXPECT_GE(cmd.ClipRect.y, 100);
        EXPECT_LE(cmd.ClipRect.z, 500);
        EXPECT_LE(cmd.ClipRect.w, 400);
        clipped = true;
    }
    EXPECT_TRUE(clipped);
}

TEST(Gradient, RunsDiagonallyAndFadesTheFeather) {
    const Rect r{0, 0, 100, 50};
    const Rgba from = hex(0x000000ff), to = hex(0xff8000ff);
    EXPECT_EQ(gradient_color(r, {0, 0}, from, to), from);
    EXPECT_EQ(gradient_color(r, {100, 50}, from, to), to);
    EXPECT_EQ(hex_of(gradient_color(r, {50, 25}, from, to)), 0x804000ffu);  // 127.5 + 0.5 truncates to 128
    // Feather vertices just outside clamp t and keep their colour: only the
    // alpha fades with the coverage, so the edge never turns dark.
    EXPECT_EQ(gradient_vertex(r, {-1, -1}, 0, from, to), 0u);
    EXPECT_EQ(gradient_vertex(r, {101, 51}, 128, from, to), IM_COL32(0xff, 0x80, 0x00, 0x80));
    const Rgba half_white = hex(0x80808080);  // white at 50 %
    EXPECT_EQ(gradient_vertex(r, {101, 51}, 128, half_white, half_white), IM_COL32(0xff, 0xff, 0xff, 0x40));
    // A zero-sized rectangle divides by 1.
    const Rect z{5, 5, 5, 5};
    EXPECT_EQ(gradient_color(z, {5.5f, 5.f}, from, to), mix(from, to, 0.5f));

    DrawContext ctx;
    const int v0 = ctx.dl->VtxBuffer.Size;
    gradient_rect(ctx.dl, {10, 10, 110, 60}, CornerRadius::all(255), from, to);
    ASSERT_GT(ctx.dl->VtxBuffer.Size, v0);
    // The left-most vertex of a pill is at mid height: t = (0 + 25) / 150.
    const ImDrawVert* left = &ctx.dl->VtxBuffer[v0];
    for (int i = v0; i < ctx.dl->VtxBuffer.Size; ++i)
        if (ctx.dl->VtxBuffer[i].pos.x < left->pos.x) left = &ctx.dl->VtxBuffer[i];
    EXPECT_NEAR(left->pos.y, 35, 3);
    for (int i = v0; i < ctx.dl->VtxBuffer.Size; ++i) {
        const ImDrawVert& v = ctx.dl->VtxBuffer[i];
        EXPECT_GE(v.pos.x, 9);
        EXPECT_LE(v.pos.x, 111);
    }
    gradient_rect(ctx.dl, {20, 20, 20, 20}, CornerRadius::all(8), from, to);  // nothing to divide by zero
}

TEST(OwnBubble, MixesTheBubbleGradientAtHalf) {
    const auto saved = ACTIVE;
    struct Row {
        std::uint8_t index;
        std::uint32_t expected;
    };
    // midnight 3d3489 .. 4c40a6, light 6354de .. 7666ec, graphite 24467e .. 2d5596, paper a9502b .. bd6034
    for (const Row& r : {Row{0, 0x453a98ffu}, Row{1, 0x6d5de5ffu}, Row{2, 0x294e8affu}, Row{3, 0xb35830ffu}}) {
        ACTIVE = r.index;
        EXPECT_EQ(hex_of(own_bubble()), r.expected) << int(r.index);
    }
    ACTIVE = saved;
}

}  // namespace
}  // namespace tarnwick::theme
