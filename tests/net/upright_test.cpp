// Pictures turned upright: an EXIF-rotated JPEG made here with libvips, the
// formats outside the allow-list, and a header promising too many pixels
// refused before any pixel is decoded.
#include "net/upright.hpp"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <array>
#include <cstdint>
#include <string>

namespace tarnwick::net {
namespace {

struct Owned {
    VipsImage* p = nullptr;
    ~Owned() { if (p) g_object_unref(p); }
};

// 16 by 8 pixels: the left half red, the right half blue.
Owned halves() {
    std::string px(16 * 8 * 3, '\0');
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            auto* p = &px[(y * 16 + x) * 3];
            p[0] = x < 8 ? char(255) : 0;
            p[2] = x < 8 ? 0 : char(255);
        }
    load_upright("");  // starts the image library
    return Owned{vips_image_new_from_memory_copy(px.data(), px.size(), 16, 8, 3, VIPS_FORMAT_UCHAR)};
}

std::string saved(int (*save)(VipsImage*, void**, size_t*, ...), VipsImage* im) {
    void* buf = nullptr;
    size_t n = 0;
    EXPECT_EQ(save(im, &buf, &n, nullptr), 0) << vips_error_buffer();
    std::string out(static_cast<char*>(buf), n);
    g_free(buf);
    return out;
}

std::array<double, 3> pixel(const Upright& u, int x, int y) {
    double* v = nullptr;
    int n = 0;
    EXPECT_EQ(vips_getpoint(u.image.get(), &v, &n, x, y, nullptr), 0);
    std::array<double, 3> out{v[0], v[1], v[2]};
    g_free(v);
    return out;
}

TEST(LoadUpright, ExifOrientationSixTurnsAQuarterClockwise) {
    Owned im = halves();
    Owned tagged{nullptr};
    ASSERT_EQ(vips_copy(im.p, &tagged.p, nullptr), 0);
    vips_image_set_int(tagged.p, VIPS_META_ORIENTATION, 6);
    std::string jpeg = saved(vips_jpegsave_buffer, tagged.p);

    auto up = load_upright(jpeg);
    ASSERT_TRUE(up) << up.error();
    EXPECT_EQ(up->width(), 8);
    EXPECT_EQ(up->height(), 16);
    // The stored left edge (red) is now the top, the right (blue) the bottom.
    auto top = pixel(*up, 4, 2), bottom = pixel(*up, 4, 13);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[0], 60);
}

TEST(LoadUpright, PicturesWithoutOrientationComeAsStored) {
    Owned im = halves();
    for (auto save : {vips_jpegsave_buffer, vips_pngsave_buffer, vips_webpsave_buffer, vips_tiffsave_buffer}) {
        auto up = load_upright(saved(save, im.p));
        ASSERT_TRUE(up) << up.error();
        EXPECT_EQ(up->width(), 16);
        EXPECT_EQ(up->height(), 8);
        EXPECT_EQ(up->bands(), 3);
    }
}

TEST(LoadUpright, FormatsOutsideTheAllowListAreRefused) {
    Owned im = halves();
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)";
    for (const std::string& bytes : {saved(vips_gifsave_buffer, im.p), svg, std::string("plain text, no picture")}) {
        auto up = load_upright(bytes);
        ASSERT_FALSE(up);
        EXPECT_EQ(up.error(), "unsupported picture format");
    }
}

std::uint32_t crc32(const unsigned char* p, size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void put_be32(std::string& s, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

TEST(LoadUpright, AHeaderPromisingTooManyPixelsIsRefusedBeforeDecoding) {
    Owned im = halves();
    std::string png = saved(vips_pngsave_buffer, im.p);
    // IHDR starts at byte 8: length, "IHDR", width, height, ..., CRC over type and data.
    put_be32(png, 16, 40000);
    put_be32(png, 20, 40000);
    put_be32(png, 29, crc32(reinterpret_cast<const unsigned char*>(png.data()) + 12, 17));
    // The pixel data is the small picture's: decoding would fail, not refuse.
    auto up = load_upright(png);
    ASSERT_FALSE(up);
    EXPECT_EQ(up.error(), "the picture is too large to decode");

    auto small = load_upright(saved(vips_pngsave_buffer, im.p), 16 * 8 * 3 - 1);
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error(), "the picture is too large to decode");
}

TEST(LoadUpright, DamagedDataIsAnError) {
    Owned im = halves();
    std::string jpeg = saved(vips_jpegsave_buffer, im.p);
    auto up = load_upright(jpeg.substr(0, 40));
    EXPECT_FALSE(up);
}

}  // namespace
}  // namespace tarnwick::net
