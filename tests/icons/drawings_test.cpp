// The embedded drawings: one per icon but the brand mark, all in the shared
// root style, and each rasterising to a visible square at the sizes shown.
#include <gtest/gtest.h>

#include <string>

#include "icons/icon.hpp"
#include "icons/raster.hpp"
#include "base/assets.hpp"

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

}  // namespace
}  // namespace tarnwick::icons
