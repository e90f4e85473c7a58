/*
 * Turns a decoded picture into JPEG bytes by a chain of libvips steps: shrink, convert to sRGB,
 * lay on white if there is alpha, cast to 8 bits, encode. Each new image gets an owner at once, so
 * an early return releases what the earlier steps made.
 */
#include "net/photo.hpp"

#include <vips/vips.h>

#include <memory>

namespace tarnwick::net {

namespace {

using Image = std::unique_ptr<VipsImage, void (*)(VipsImage*)>;

Image own(VipsImage* p) {
    return Image(p, [](VipsImage* q) { if (q) g_object_unref(q); });
}

// The library gathers its errors in one shared buffer, so the text is copied first and then
// cleared; otherwise the next failure would carry this one too.
Error vips_failure() {
    std::string text = vips_error_buffer();
    vips_error_clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return fail(text.empty() ? "the photo could not be encoded" : text);
}

}  // namespace

Result<std::string> photo_jpeg(const Upright& picture) {
    auto fitted = fit_within(picture, photo_side);
    if (!fitted) return fail(fitted.error());
    VipsImage* rgb = nullptr;
    if (vips_colourspace(fitted->image.get(), &rgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return vips_failure();
    Image coloured = own(rgb);
    if (vips_image_hasalpha(coloured.get())) {
        // Transparent parts become white, as on a page.
        VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
        VipsImage* flat = nullptr;
        int rc = vips_flatten(coloured.get(), &flat, "background", white, nullptr);
        // Our reference is dropped before the result is checked, so it goes on both paths.
        vips_area_unref(VIPS_AREA(white));
        if (rc != 0) return vips_failure();
        coloured = own(flat);
    }
    VipsImage* bytes8 = nullptr;
    if (vips_cast_uchar(coloured.get(), &bytes8, nullptr) != 0) return vips_failure();
    Image ready = own(bytes8);
    void* buf = nullptr;
    size_t len = 0;
    if (vips_jpegsave_buffer(ready.get(), &buf, &len, nullptr) != 0) return vips_failure();
    // The buffer was allocated by GLib, so it is copied and then freed with g_free.
    std::string out(static_cast<char*>(buf), len);
    g_free(buf);
    return out;
}

}  // namespace tarnwick::net
