// The embedded drawings: one per icon but the brand mark, all in the shared
// root style, and each rasterising to a visible square at the sizes shown.
#include <gtest/gtest.h>

#include <vips/vips.h>

#include <cmath>
#include <string>

#include "icons/icon.hpp"
#include "icons/raster.hpp"
#include "base/assets.hpp"
#include "base/lazy/vips_start.hpp"

namespace tarnwick::icons {
namespace {

std::string drawing(Icon icon) {
    auto bytes = assets::bytes(asset_name(icon));
    return {bytes.begin(), bytes.end()};
}

TEST(IconDrawings, EveryIconButTheBrandHasAnEmbeddedDrawing) {
    for (Icon icon : all_icons()) {
        if (icon == Icon::Brand) {
            EXPECT_TRUE(name(icon).empty());
            EXPECT_TRUE(asset_name(icon).empty());
            continue;
        }
        EXPECT_FALSE(drawing(icon).empty()) << name(icon);
    }
}

TEST(IconDrawings, ShareOneRootElementAndOnlyMoreFills) {
    const std::string root =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" )"
        R"(stroke="white" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)";
    for (Icon icon : all_icons()) {
        if (icon == Icon::Brand) continue;
        auto text = drawing(icon);
        ASSERT_EQ(text.rfind(root, 0), 0u) << name(icon) << ": " << text.substr(0, 120);
        auto children = text.substr(root.size());
        bool fills = children.find("fill=") != std::string::npos;
        EXPECT_EQ(fills, icon == Icon::More) << name(icon);
        EXPECT_EQ(children.find("stroke"), std::string::npos) << name(icon) << " overrides the stroke";
    }
}

TEST(IconDrawings, NamesAndAssetNames) {
    struct Case {
        Icon icon;
        std::string_view name;
        std::string asset;
    };
    const Case cases[] = {
        {Icon::Menu, "menu", "icon_menu"},
        {Icon::PhoneOff, "phone_off", "icon_phone_off"},
        {Icon::ChevronDown, "chevron_down", "icon_chevron_down"},
        {Icon::UserPlus, "user_plus", "icon_user_plus"},
        {Icon::Palette, "palette", "icon_palette"},
        {Icon::Kick, "kick", "icon_kick"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name(c.icon), c.name);
        EXPECT_EQ(asset_name(c.icon), c.asset);
    }
    EXPECT_EQ(static_cast<int>(Icon::More), 17);
    EXPECT_EQ(static_cast<int>(Icon::Brand), 23);
    EXPECT_EQ(static_cast<int>(Icon::Kick), 45);
}

TEST(IconDrawings, EveryDrawingRasterisesToAVisibleSquareAtEachShownSize) {
    for (Icon icon : all_icons()) {
        if (icon == Icon::Brand) continue;
        auto bytes = assets::bytes(asset_name(icon));
        for (std::uint32_t px : {16u, 20u, 24u, 48u}) {
            auto r = rasterise(bytes, px);
            ASSERT_TRUE(r.image) << name(icon) << " at " << px << ": " << r.error;
            const auto& img = *r.image;
            ASSERT_EQ(img.width, static_cast<int>(px));
            ASSERT_EQ(img.height, static_cast<int>(px));
            ASSERT_EQ(img.rgba.size(), size_t{px} * px * 4);
            int inked = 0, solid = 0;
            bool white = true;
            for (size_t i = 0; i < img.rgba.size(); i += 4) {
                if (img.rgba[i + 3] > 0) ++inked;
                if (img.rgba[i + 3] > 127) ++solid;
                white = white && img.rgba[i] == 255 && img.rgba[i + 1] == 255 && img.rgba[i + 2] == 255;
            }
            // A line drawing covers some of its square, never all of it.
            EXPECT_GT(inked, static_cast<int>(px)) << name(icon) << " at " << px;
            EXPECT_LT(solid, static_cast<int>(px * px * 3 / 4)) << name(icon) << " at " << px;
            EXPECT_TRUE(white) << name(icon);
        }
    }
}

// The alpha of `svg` drawn by librsvg (through libvips), the renderer the
// drawings were made with, on a px x px square.
std::optional<std::vector<int>> reference_alpha(std::span<const unsigned char> svg, int px) {
    if (lazy::start_vips()) return std::nullopt;
    VipsImage* loaded = nullptr;
    if (vips_svgload_buffer(const_cast<unsigned char*>(svg.data()), svg.size(), &loaded, "scale", px / 24.0, nullptr))
        return std::nullopt;
    void* mem = nullptr;
    size_t size = 0;
    if (vips_image_get_width(loaded) == px && vips_image_get_height(loaded) == px && vips_image_get_bands(loaded) == 4)
        mem = vips_image_write_to_memory(loaded, &size);
    g_object_unref(loaded);
    if (!mem) return std::nullopt;
    std::vector<int> alpha;
    for (size_t i = 3; i < size; i += 4) alpha.push_back(static_cast<const unsigned char*>(mem)[i]);
    g_free(mem);
    return alpha;
}

// Our rasteriser draws every icon as librsvg does: arcs bent the right way,
// curves, joins and caps, the rotated paper clip, the filled dots. What
// differs is the shading of edges, a little of a pixel's worth.
TEST(IconDrawings, EveryDrawingComesOutAsTheReferenceRendererDrawsIt) {
    for (Icon icon : all_icons()) {
        if (icon == Icon::Brand) continue;
        auto bytes = assets::bytes(asset_name(icon));
        for (int px : {16, 24, 48}) {
            auto want = reference_alpha(bytes, px);
            ASSERT_TRUE(want) << "no reference for " << name(icon);
            auto got = rasterise(bytes, static_cast<std::uint32_t>(px));
            ASSERT_TRUE(got.image) << got.error;
            double total = 0;
            int far = 0;
            for (std::size_t i = 0; i < want->size(); ++i) {
                const int d = std::abs(got.image->rgba[i * 4 + 3] - (*want)[i]);
                total += d;
                far += d > 128;
            }
            EXPECT_LT(total / want->size(), 10.0) << name(icon) << " at " << px << ": the drawing differs";
            // The reference leaves a hole of a pixel or two in a dot whose
            // stroke is wider than its radius (the palette's four paint
            // dots); the stroke covers it.
            EXPECT_LE(far, px / 3) << name(icon) << " at " << px << ": pixels lit or dark where they should not be";
        }
    }
}

}  // namespace
}  // namespace tarnwick::icons
