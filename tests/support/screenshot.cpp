/*
 * Writes drawn frames as PNG files through libvips and measures pictures: how many colours they
 * hold, how many strongly coloured pixels, what stands at a point or along a row, and how far two
 * files differ. Apart from the colour count, which works on pixels in memory, the measurements
 * load a PNG by path and release what libvips allocated before they return. A picture that can't
 * be read gives -1, nothing or an empty row, depending on the function.
 */
#include "support/screenshot.hpp"

#include <algorithm>

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <unordered_set>

namespace tarnwick::test {

bool write_png(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height,
               std::string& error) {
    if (VIPS_INIT("tarnwick-tests") != 0) {
        error = "libvips did not start";
        return false;
    }
    // libvips reads the caller's buffer in place without copying it, so `rgba` must stay unchanged
    // until the save below is done.
    VipsImage* img = vips_image_new_from_memory(rgba.data(), rgba.size(), width, height, 4, VIPS_FORMAT_UCHAR);
    if (!img) {
        error = vips_error_buffer();
        // The error buffer gathers messages until it is cleared; left full, it would add this
        // failure to the text of the next one.
        vips_error_clear();
        return false;
    }
    int rc = vips_pngsave(img, path.c_str(), nullptr);
    g_object_unref(img);
    if (rc != 0) {
        error = vips_error_buffer();
        vips_error_clear();
        return false;
    }
    return true;
}

// Stops as soon as `cap` colours are found, so an answer equal to `cap` means at least that many.
// Alpha is part of the colour: the same RGB with two alphas counts twice.
int distinct_colours(const std::vector<unsigned char>& rgba, int cap) {
    std::unordered_set<std::uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // The top byte is widened first, because 255 << 24 does not fit a signed int.
        std::uint32_t c = rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16 | std::uint32_t(rgba[i + 3]) << 24;
        seen.insert(c);
        if (static_cast<int>(seen.size()) >= cap) break;
    }
    return static_cast<int>(seen.size());
}

std::string screenshot_dir() {
#ifdef TARNWICK_SCREENSHOT_DIR
    std::string dir = TARNWICK_SCREENSHOT_DIR;
#else
    std::string dir = "screenshots";
#endif
    std::filesystem::create_directories(dir);
    return dir;
}

// Counts within x0..x1 and y0..y1, ends excluded and clipped to the picture. Zero means that no
// pixel qualified, while -1 means that the file could not be measured.
int colourful_pixels(const std::string& png, int x0, int y0, int x1, int y1) {
    static const bool ready = VIPS_INIT("tarnwick-tests") == 0;
    if (!ready) return -1;
    VipsImage* im = vips_image_new_from_file(png.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!im) return -1;
    VipsImage* rgb = nullptr;
    int count = -1;
    // Drops an alpha channel, leaving three bytes a pixel for the index below; a grey picture is
    // left with fewer bands and gives -1.
    if (vips_extract_band(im, &rgb, 0, "n", std::min(3, vips_image_get_bands(im)), nullptr) == 0 &&
        vips_image_get_bands(rgb) == 3) {
        std::size_t size = 0;
        auto* px = static_cast<unsigned char*>(vips_image_write_to_memory(rgb, &size));
        const int w = vips_image_get_width(rgb), h = vips_image_get_height(rgb);
        if (px) {
            count = 0;
            for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
                for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                    const unsigned char* p = px + (static_cast<std::size_t>(y) * w + x) * 3;
                    // The spread between the strongest and weakest channel tells colour from grey:
                    // (200, 110, 150) spreads 90 and counts, (200, 111, 150) spreads 89 and does
                    // not.
                    count += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 90;
                }
            g_free(px);
        }
    }
    if (rgb) g_object_unref(rgb);
    g_object_unref(im);
    return count;
}

// The picture a screenshot shows at a point, as RGB.
std::optional<std::array<int, 3>> pixel_at(const std::string& png, float x, float y) {
    static const bool ready = VIPS_INIT("tarnwick-tests") == 0;
    if (!ready) return std::nullopt;
    VipsImage* im = vips_image_new_from_file(png.c_str(), nullptr);
    if (!im) return std::nullopt;
    double* px = nullptr;
    int n = 0;
    // vips_getpoint allocates the array of band values, which is freed below; a grey picture has
    // too few bands to give an RGB.
    const bool got = vips_getpoint(im, &px, &n, static_cast<int>(x), static_cast<int>(y), nullptr) == 0 && n >= 3;
    std::optional<std::array<int, 3>> out;
    if (got) out = std::array<int, 3>{static_cast<int>(px[0]), static_cast<int>(px[1]), static_cast<int>(px[2])};
    g_free(px);
    g_object_unref(im);
    return out;
}

std::vector<std::array<int, 3>> row_at(const std::string& png, float y, float x0, float x1) {
    std::vector<std::array<int, 3>> out;
    static const bool ready = VIPS_INIT("tarnwick-tests") == 0;
    if (!ready) return out;
    VipsImage* im = vips_image_new_from_file(png.c_str(), nullptr);
    if (!im) return out;
    // Clips the span to the picture: for -5..2000 in one 1180 wide, left is 0 and width 1180. The
    // first entry of the answer is then column 0, not x0.
    const int left = std::max(0, static_cast<int>(x0)), top = static_cast<int>(y);
    const int width = std::min(vips_image_get_width(im), static_cast<int>(x1)) - left;
    VipsImage* row = nullptr;
    if (width > 0 && top >= 0 && top < vips_image_get_height(im) && vips_image_get_bands(im) >= 3 &&
        vips_image_get_format(im) == VIPS_FORMAT_UCHAR && vips_crop(im, &row, left, top, width, 1, nullptr) == 0) {
        std::size_t size = 0;
        auto* bytes = static_cast<unsigned char*>(vips_image_write_to_memory(row, &size));
        const int bands = vips_image_get_bands(row);
        // Steps by the row's own band count, so that an alpha byte is passed over.
        for (int i = 0; bytes && i < width; ++i)
            out.push_back({bytes[i * bands], bytes[i * bands + 1], bytes[i * bands + 2]});
        g_free(bytes);
        g_object_unref(row);
    }
    g_object_unref(im);
    return out;
}

namespace {
// Sets w and h only when the bands could be extracted, and hands back a copy, so the libvips
// memory is freed here.
std::optional<std::vector<unsigned char>> rgb_of(const std::string& png, int& w, int& h) {
    VipsImage* im = vips_image_new_from_file(png.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!im) {
        vips_error_clear();
        return std::nullopt;
    }
    VipsImage* rgb = nullptr;
    std::optional<std::vector<unsigned char>> out;
    if (vips_extract_band(im, &rgb, 0, "n", std::min(3, vips_image_get_bands(im)), nullptr) == 0) {
        size_t size = 0;
        auto* px = static_cast<unsigned char*>(vips_image_write_to_memory(rgb, &size));
        w = vips_image_get_width(rgb);
        h = vips_image_get_height(rgb);
        if (px) out.emplace(px, px + size);
        g_free(px);
        g_object_unref(rgb);
    }
    vips_error_clear();
    g_object_unref(im);
    return out;
}
}  // namespace

// Any change in a channel, even by one, makes a pixel differ; alpha is not compared. Pictures of
// different sizes give nothing rather than a count.
std::optional<int> pixels_differing(const std::string& png_a, const std::string& png_b) {
    int wa = 0, ha = 0, wb = 0, hb = 0;
    auto a = rgb_of(png_a, wa, ha);
    auto b = rgb_of(png_b, wb, hb);
    if (!a || !b || wa != wb || ha != hb || a->size() != b->size()) return std::nullopt;
    int differ = 0;
    for (std::size_t i = 0; i + 2 < a->size(); i += 3)
        if ((*a)[i] != (*b)[i] || (*a)[i + 1] != (*b)[i + 1] || (*a)[i + 2] != (*b)[i + 2]) ++differ;
    return differ;
}

}  // namespace tarnwick::test
