// Pixel sizes, texture keys and the rasteriser's geometry and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "icons/raster.hpp"
#include "base/assets.hpp"

namespace tarnwick::icons {
namespace {

std::span<const unsigned char> text_bytes(std::string_view s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Pixels are stored row by row, four bytes each with alpha last. In an image 24 wide, (1, 2) gives
// (2 * 24 + 1) * 4 + 3 = 199. There is no bounds check, so x and y must lie inside the image.
int alpha_at(const Image& img, int x, int y) { return img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3]; }

TEST(IconPixelSize, RoundsHalvesAwayAndNeverGoesBelowEight) {
    struct Case {
        float side, ppp;
        std::uint32_t px;
    };
    // The product is rounded, not the side: 12.25 x 2 = 24.5 gives 25, while 13 x 1.25 = 16.25
    // gives 16. Zero and negative sides end at the floor of 8.
    const Case cases[] = {
        {16.f, 2.f, 32},  {2.f, 1.f, 8},      {24.f, 1.f, 24},  {10.5f, 1.f, 11}, {12.25f, 2.f, 25},
        {13.f, 1.25f, 16}, {7.9f, 1.f, 8},    {8.4f, 1.f, 8},   {0.f, 1.f, 8},    {-20.f, 1.f, 8},
        {32.f, 1.5f, 48},
    };
    for (const auto& c : cases) EXPECT_EQ(pixel_size(c.side, c.ppp), c.px) << c.side << " x " << c.ppp;
    // Neither NaN nor infinity can be converted to an integer with a defined result, so each needs
    // a fixed answer: the floor for NaN, the ceiling of 4096 for infinity.
    EXPECT_EQ(pixel_size(std::numeric_limits<float>::quiet_NaN(), 1.f), 8u);
    EXPECT_EQ(pixel_size(std::numeric_limits<float>::infinity(), 1.f), 4096u);
}

TEST(IconPixelSize, KeysNameTheIconAndItsPixels) {
    EXPECT_EQ(texture_key(Icon::Send, 32), "bytes://icon-send-32.svg");
    EXPECT_EQ(texture_key(Icon::PhoneOff, 8), "bytes://icon-phone_off-8.svg");
    EXPECT_EQ(texture_key(Icon::X, pixel_size(16.f, 2.f)), "bytes://icon-x-32.svg");
}

TEST(IconRaster, MoreHasThreeDotsOnTheMiddleRow) {
    auto r = rasterise(assets::bytes("icon_more"), 24);
    ASSERT_TRUE(r.image) << r.error;
    const auto& img = *r.image;
    // Pixel (x, y) covers [x, x+1): the dot centred at 5 lights pixel 4 and 5.
    for (int x : {4, 11, 18}) EXPECT_GT(alpha_at(img, x, 11), 200) << x;
    // These columns lie between and outside the dots, so zero alpha shows that the dots neither
    // merge nor spread.
    for (int x : {1, 8, 15, 22}) EXPECT_EQ(alpha_at(img, x, 11), 0) << x;
    for (int y : {2, 20}) EXPECT_EQ(alpha_at(img, 11, y), 0) << y;
}

TEST(IconRaster, ScalesTheDrawingRatherThanCroppingIt) {
    // A frame along the edge of the view box must stay on the edge at any size.
    const char* frame =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" )"
        R"(stroke="white" stroke-width="2"><rect x="1" y="1" width="22" height="22"/></svg>)";
    // The 2-unit stroke is centred 1 unit in, so it covers the outermost 2 units. At 8 pixels one
    // pixel spans 3 units, leaving edge pixels about two thirds covered, or alpha 170, which is
    // why the threshold is only 100.
    for (std::uint32_t px : {8u, 17u, 48u, 100u}) {
        auto r = rasterise(text_bytes(frame), px);
        ASSERT_TRUE(r.image) << r.error;
        const auto& img = *r.image;
        const int last = static_cast<int>(px) - 1;
        for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}, {last / 2, 0}, {0, last / 2}})
            EXPECT_GT(alpha_at(img, x, y), 100) << px << " at " << x << "," << y;
        // The middle must stay empty, otherwise a fully filled square would pass the edge checks
        // too.
        EXPECT_EQ(alpha_at(img, last / 2, last / 2), 0) << px;
    }
}

TEST(IconRaster, AWideDocumentFitsItsLongerSideIntoTheSquare) {
    const char* wide =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="24" viewBox="0 0 48 24">)"
        R"(<rect x="0" y="0" width="48" height="24" fill="white"/></svg>)";
    auto r = rasterise(text_bytes(wide), 32);
    ASSERT_TRUE(r.image) << r.error;
    const auto& img = *r.image;
    ASSERT_EQ(img.width, 32);
    ASSERT_EQ(img.height, 32);
    // The scale is 32 / 48, so the picture is 32 x 16 and leaves 8 empty rows above and below. It
    // fills rows 8 to 23: row 16 is painted from side to side, while rows 2 and 29 fall in the
    // margins.
    EXPECT_GT(alpha_at(img, 0, 16), 200);
    EXPECT_GT(alpha_at(img, 31, 16), 200);
    EXPECT_EQ(alpha_at(img, 16, 2), 0) << "the 32 x 16 picture sits centred";
    EXPECT_EQ(alpha_at(img, 16, 29), 0);
}

TEST(IconRaster, BadInputIsAnErrorNotAPicture) {
    struct Case {
        const char* what;
        std::string_view bytes;
        std::uint32_t px;
    };
    // The last document is well formed, so only the requested size of 0 can make it fail.
    const Case cases[] = {
        {"nothing", "", 24},
        {"not svg", "GIF89a not really", 24},
        {"broken xml", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\"", 24},
        {"zero size", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\"/>", 0},
    };
    for (const auto& c : cases) {
        auto r = rasterise(text_bytes(c.bytes), c.px);
        EXPECT_FALSE(r.image) << c.what;
        // A failure must carry a text as well as no image, since callers print the error to
        // explain the missing picture.
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

}  // namespace
}  // namespace tarnwick::icons
