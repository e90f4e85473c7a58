/*
 * Converts an upright picture to packed RGBA bytes for the screen, and RGBA bytes to a PNG, both
 * through libvips. Each step yields a new image held by own(), so early returns release it, while
 * raw buffers from the library are copied out and freed by hand. Failed library calls go through
 * vips_failure for their text. The bytes rgba_within produces have the layout png_of expects.
 */
#include "app/pixels.hpp"

#include <vips/vips.h>

#include <cstring>
#include <memory>

namespace tarnwick::app {
namespace {

using Image = std::unique_ptr<VipsImage, void (*)(VipsImage*)>;

// Takes over the caller's reference and drops it on destruction. Null is accepted, so a failed
// creation can be wrapped first and tested afterwards.
Image own(VipsImage* p) {
    return Image(p, [](VipsImage* q) {
        if (q) g_object_unref(q);
    });
}

// The text is copied before the clear empties the library's buffer. Without the clear, later
// failures would repeat this message, since libvips appends to that buffer.
Error vips_failure(const char* otherwise) {
    std::string text = vips_error_buffer();
    vips_error_clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return fail(text.empty() ? otherwise : text);
}

}  // namespace

Result<Pixels> rgba_within(const net::Upright& picture, int largest) {
    auto fitted = net::fit_within(picture, largest);
    if (!fitted) return fail(fitted.error());
    VipsImage* srgb = nullptr;
    if (vips_colourspace(fitted->image.get(), &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0)
        return vips_failure("the picture has no usable colours");
    Image coloured = own(srgb);
    if (!vips_image_hasalpha(coloured.get())) {
        VipsImage* with_alpha = nullptr;
        if (vips_addalpha(coloured.get(), &with_alpha, nullptr) != 0)
            return vips_failure("the picture could not be converted");
        // Releasing the previous image here is fine: libvips keeps a step's input alive for as
        // long as its output needs it.
        coloured = own(with_alpha);
    }
    VipsImage* bytes8 = nullptr;
    if (vips_cast_uchar(coloured.get(), &bytes8, nullptr) != 0)
        return vips_failure("the picture could not be converted");
    Image ready = own(bytes8);
    // Three sRGB bands plus alpha make four; a picture with further bands is refused, as the
    // layout could not hold it.
    if (vips_image_get_bands(ready.get()) != 4) return fail("the picture could not be converted");
    std::size_t size = 0;
    // libvips evaluates lazily, so much of the pixel work runs here and errors from earlier steps
    // may first appear here.
    void* mem = vips_image_write_to_memory(ready.get(), &size);
    if (!mem) return vips_failure("the picture could not be converted");
    Pixels out;
    out.width = vips_image_get_width(ready.get());
    out.height = vips_image_get_height(ready.get());
    // A 10 x 5 picture must give exactly 200 bytes.
    if (size != static_cast<std::size_t>(out.width) * out.height * 4) {
        g_free(mem);
        return fail("the picture could not be converted");
    }
    out.rgba.resize(size);
    std::memcpy(out.rgba.data(), mem, size);
    g_free(mem);
    return out;
}

Result<std::string> png_of(int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return fail("no picture");
    if (!net::codec_ready()) return fail("the picture could not be encoded");
    // The image borrows the caller's bytes without copying, so rgba must stay unchanged until the
    // encoding is done.
    Image image = own(vips_image_new_from_memory(rgba.data(), static_cast<std::size_t>(width) * height * 4, width,
                                                 height, 4, VIPS_FORMAT_UCHAR));
    if (!image) return vips_failure("the picture could not be encoded");
    image->Type = VIPS_INTERPRETATION_sRGB;
    void* buf = nullptr;
    std::size_t len = 0;
    if (vips_pngsave_buffer(image.get(), &buf, &len, nullptr) != 0)
        return vips_failure("the picture could not be encoded");
    // The length is passed because PNG data contains zero bytes.
    std::string out(static_cast<char*>(buf), len);
    g_free(buf);
    return out;
}

}  // namespace tarnwick::app
