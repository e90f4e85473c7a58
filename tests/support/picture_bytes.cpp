/*
 * Fills a flat pixel buffer and encodes it in memory, PNG through the app's encoder and JPEG
 * through libvips; both give an empty string when encoding fails.
 */
#include "support/picture_bytes.hpp"

#include <vips/vips.h>

#include <cstdint>
#include <vector>

#include "app/pixels.hpp"
#include "net/upright.hpp"

namespace tarnwick::test {

std::string png_bytes(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 128);
    // Each pixel is R, G, B, A, so index 3 and every fourth after it is alpha.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    auto png = app::png_of(width, height, rgba);
    return png ? std::move(png).value() : std::string();
}

std::string jpeg_bytes(int width, int height, int orientation) {
    if (!net::codec_ready()) return {};
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 90);
    VipsImage* image = vips_image_new_from_memory_copy(rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR);
    if (!image) return {};
    vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    void* buf = nullptr;
    std::size_t n = 0;
    std::string out;
    if (vips_jpegsave_buffer(image, &buf, &n, nullptr) == 0) out.assign(static_cast<char*>(buf), n);
    // g_free accepts null, so a save that failed and left buf unset takes this path too.
    g_free(buf);
    g_object_unref(image);
    return out;
}

}  // namespace tarnwick::test
