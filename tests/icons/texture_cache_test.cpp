// The icon texture cache and the painting routines, with a counting texture
// maker in place of GL and a headless toolkit context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "headless.hpp"
#include "icons/glyph.hpp"
#include "icons/texture_cache.hpp"
#include "support/log_capture.hpp"

namespace tarnwick::icons {
namespace {

// Records every texture it is asked to make: one per rasterisation.
struct CountingMaker {
    std::vector<int> sizes;  // the side of each picture handed over
    std::vector<ImTextureID> destroyed;
    bool fail = false;

    // Both callbacks capture this, so the counter must stay in place and outlive any cache built
    // from them. The tests declare it before the cache for that reason.
    TextureMaker maker() {
        return TextureMaker{
            [this](const Image& img, std::string& error) -> std::optional<ImTextureID> {
                // A refused texture is not added to sizes, so sizes counts successes only.
                if (fail) {
                    error = "no GPU today";
                    return std::nullopt;
                }
                EXPECT_EQ(img.width, img.height);
                sizes.push_back(img.width);
                // Ids are the running count after the push: the first texture is 1, the second 2.
                // None is ever null, and a test can predict each id from the order of creation.
                return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(sizes.size()));
            },
            [this](ImTextureID id) { destroyed.push_back(id); }};
    }
};

ImTextureID tex(std::uintptr_t n) { return reinterpret_cast<ImTextureID>(n); }

TEST(IconTextureCache, OneRasterisationPerIconAndSize) {
    CountingMaker counter;
    TextureCache cache(counter.maker());
    const std::uint32_t sizes[] = {16, 20, 24, 48};
    for (int round = 0; round < 3; ++round)
        for (Icon icon : all_icons())
            for (auto px : sizes) {
                const auto& entry = cache.get(icon, px);
                // The brand mark still gets an entry back, but one without a texture. Every other
                // icon must have one in all three rounds, whether it was just made or came from
                // the cache.
                EXPECT_EQ(entry.texture.has_value(), icon != Icon::Brand) << name(icon) << " " << entry.error;
            }
    // 45 drawings at four sizes, each made once however often it is asked for.
    EXPECT_EQ(counter.sizes.size(), 45u * 4u);
    // Sizes are the innermost loop and the brand adds nothing, so the records repeat in groups of
    // four. Index 6, for example, is 6 % 4 = 2, which is size 24.
    for (size_t i = 0; i < counter.sizes.size(); ++i) EXPECT_EQ(counter.sizes[i], static_cast<int>(sizes[i % 4]));
    EXPECT_EQ(cache.get(Icon::Send, 24).texture, cache.get(Icon::Send, 24).texture);
    EXPECT_NE(cache.get(Icon::Send, 24).texture, cache.get(Icon::Send, 48).texture);
    EXPECT_NE(cache.get(Icon::Send, 24).texture, cache.get(Icon::Mail, 24).texture);
}

TEST(IconTextureCache, AFailureIsWarnedOnceKeptAndNotRetried) {
    test::LogCapture log("icons");
    CountingMaker counter;
    // Set before the first request, because the result of that request is what the cache keeps.
    counter.fail = true;
    TextureCache cache(counter.maker());
    for (int i = 0; i < 3; ++i) {
        const auto& entry = cache.get(Icon::Bell, 24);
        EXPECT_FALSE(entry.texture);
        EXPECT_EQ(entry.error, "no GPU today");
    }
    // The failure takes up an entry of its own, which is how later requests get the same error
    // without another attempt or another warning.
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(counter.sizes.empty());
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("warning: icon bell: no GPU today", 0), 0u) << lines[0];
}

TEST(IconTextureCache, ClearDestroysEachTextureOnce) {
    CountingMaker counter;
    TextureCache cache(counter.maker());
    cache.get(Icon::Home, 16);
    cache.get(Icon::Home, 32);
    cache.get(Icon::Brand, 16);  // no texture to destroy
    cache.clear();
    // Ids 1 and 2 are the two Home sizes in the order they were made. The list is exact, so a
    // second destruction, or one for the brand, would fail here.
    EXPECT_EQ(counter.destroyed, (std::vector<ImTextureID>{tex(1), tex(2)}));
    EXPECT_EQ(cache.size(), 0u);
    cache.get(Icon::Home, 16);
    // Two textures from before the clear and one after it; sizes is never reset.
    EXPECT_EQ(counter.sizes.size(), 3u) << "a cleared cache rasterises again";
}

// Draw commands that paint with a texture other than the font atlas.
std::vector<ImTextureID> icon_textures(const ImDrawList& dl) {
    std::vector<ImTextureID> out;
    ImTextureID font = ImGui::GetIO().Fonts->TexID;
    // Dear ImGui merges consecutive draws that share a texture and clip rectangle into one
    // command, so the result lists runs of a texture, not single glyphs. Commands without elements
    // paint nothing and are skipped.
    for (const auto& cmd : dl.CmdBuffer)
        if (cmd.ElemCount > 0 && cmd.TextureId != font) out.push_back(cmd.TextureId);
    return out;
}

// The order of the members matters: the cache is initialised from the counter and is destroyed
// before both the counter and the context.
struct GlyphPainting : ::testing::Test {
    test::Headless ui;
    CountingMaker counter;
    TextureCache cache{counter.maker()};
};

TEST_F(GlyphPainting, SizesComeFromThePixelsPerPointAndTintsShareATexture) {
    ui.begin();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    glyph(dl, {10, 10}, {26, 26}, Icon::Send, IM_COL32(255, 0, 0, 255), cache, 2.f);
    glyph(dl, {40, 10}, {56, 26}, Icon::Send, IM_COL32(0, 0, 255, 128), cache, 2.f);
    glyph(dl, {70, 10}, {72, 12}, Icon::X, IM_COL32_WHITE, cache, 1.f);
    // The larger side decides: a 16 x 10 rectangle is a 16-point icon.
    glyph(dl, {90, 10}, {106, 20}, Icon::Mail, IM_COL32_WHITE, cache, 1.5f);
    // The two Send glyphs need 16 x 2 = 32 pixels and share one texture. The 2-point X is raised
    // to the floor of 8, and Mail needs 16 x 1.5 = 24.
    EXPECT_EQ(counter.sizes, (std::vector<int>{32, 8, 24}));
    EXPECT_EQ(cache.size(), 3u);
    // Every glyph is one textured quad; the tint is the vertex colour.
    EXPECT_EQ(icon_textures(*dl), (std::vector<ImTextureID>{tex(1), tex(2), tex(3)}));
    ASSERT_GE(dl->VtxBuffer.Size, 16);
    // Four glyphs of four vertices each are the last 16 in the buffer, so v[0] starts the red Send
    // and v[4] the blue one. Within a quad the corners run clockwise from the top left, which
    // makes v[2] the bottom right.
    const ImDrawVert* v = dl->VtxBuffer.Data + dl->VtxBuffer.Size - 16;
    EXPECT_EQ(v[0].col, IM_COL32(255, 0, 0, 255));
    EXPECT_EQ(v[4].col, IM_COL32(0, 0, 255, 128));
    EXPECT_FLOAT_EQ(v[0].pos.x, 10.f);
    EXPECT_FLOAT_EQ(v[2].pos.x, 26.f);
    EXPECT_FLOAT_EQ(v[2].uv.x, 1.f);
    EXPECT_FLOAT_EQ(v[2].uv.y, 1.f);
    ui.end();
}

TEST_F(GlyphPainting, TheBrandMarkIsPaintedAtOnceWithoutATexture) {
    ui.begin();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int before = dl->VtxBuffer.Size;
    glyph(dl, {0, 0}, {100, 100}, Icon::Brand, IM_COL32(10, 20, 30, 255), cache, 1.f);
    EXPECT_TRUE(counter.sizes.empty());
    // The brand is drawn as shapes and never reaches the cache, so not even an empty entry is left
    // behind.
    EXPECT_EQ(cache.size(), 0u);
    ASSERT_GT(dl->VtxBuffer.Size, before);
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    for (int i = before; i < dl->VtxBuffer.Size; ++i) {
        const auto& p = dl->VtxBuffer[i];
        if (p.col != IM_COL32(10, 20, 30, 255)) continue;  // anti-aliasing fringe
        min_x = std::min(min_x, p.pos.x), max_x = std::max(max_x, p.pos.x);
        min_y = std::min(min_y, p.pos.y), max_y = std::max(max_y, p.pos.y);
    }
    // Body from (6, 10) to (94, 72), tail down to (28, 94).
    EXPECT_NEAR(min_x, 6.f, 0.6f);
    EXPECT_NEAR(max_x, 94.f, 0.6f);
    EXPECT_NEAR(min_y, 10.f, 0.6f);
    EXPECT_NEAR(max_y, 94.f, 1.5f);
    ui.end();
}

TEST_F(GlyphPainting, AFailedIconPaintsNothing) {
    counter.fail = true;
    ui.begin();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int before = dl->VtxBuffer.Size;
    // The first call meets the failure and the second finds it in the cache; neither may add
    // vertices.
    glyph(dl, {0, 0}, {24, 24}, Icon::Bell, IM_COL32_WHITE, cache, 1.f);
    glyph(dl, {0, 0}, {24, 24}, Icon::Bell, IM_COL32_WHITE, cache, 1.f);
    EXPECT_EQ(dl->VtxBuffer.Size, before);
    ui.end();
}

TEST_F(GlyphPainting, GoogleMarkHasFourColoursAndABlueBar) {
    ui.begin();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int before = dl->VtxBuffer.Size;
    google_mark(dl, {0, 0}, {200, 100});  // s = 100, centred at (100, 50)
    const ImU32 colours[] = {IM_COL32(0x42, 0x85, 0xf4, 255), IM_COL32(0x34, 0xa8, 0x53, 255),
                             IM_COL32(0xfb, 0xbc, 0x05, 255), IM_COL32(0xea, 0x43, 0x35, 255)};
    // Counts vertices by exact colour. Fringe vertices have zero alpha, so they are not counted,
    // though the distance check below still covers them.
    int seen[4] = {};
    float bar_right = 0;
    for (int i = before; i < dl->VtxBuffer.Size; ++i) {
        const auto& v = dl->VtxBuffer[i];
        for (int c = 0; c < 4; ++c)
            if (v.col == colours[c]) ++seen[c];
        // Follows the right end of the blue bar, looking only at blue vertices within 10 points of
        // the centre line so that the blue part of the ring does not count elsewhere.
        if (v.col == colours[0] && std::abs(v.pos.y - 50.f) < 10.f) bar_right = std::max(bar_right, v.pos.x);
        // Everything lies within R + sw/2 = 39 + 9.5 of the centre.
        EXPECT_LT(std::hypot(v.pos.x - 100.f, v.pos.y - 50.f), 50.f);
    }
    for (int c = 0; c < 4; ++c) EXPECT_GT(seen[c], 0) << c;
    // The bar reaches the outer edge of the ring: 100 + 48.5 = 148.5.
    EXPECT_NEAR(bar_right, 100.f + 39.f + 9.5f, 1.f);
    // Nothing is painted in the opening at the upper right (about 330 degrees).
    for (int i = before; i < dl->VtxBuffer.Size; ++i) {
        const auto& v = dl->VtxBuffer[i];
        float a = std::atan2(v.pos.y - 50.f, v.pos.x - 100.f) * 180.f / 3.14159265f;
        // Screen y grows downwards, so the upper right has negative angles: -30 degrees becomes
        // 330.
        if (a < 0) a += 360.f;
        // Vertices within 20 points of the centre are exempt, because angles there say little
        // about the opening in the ring.
        EXPECT_FALSE(a > 322.f && a < 340.f && std::hypot(v.pos.x - 100.f, v.pos.y - 50.f) > 20.f)
            << v.pos.x << "," << v.pos.y;
    }
    ui.end();
}

}  // namespace
}  // namespace tarnwick::icons
