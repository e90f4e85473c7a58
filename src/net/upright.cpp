/*
 * Decodes picture bytes into memory and scales the result through libvips. load_upright goes from
 * cheap checks to costly ones: it starts the library, matches the content against the permitted
 * loaders, weighs the header's size against the limit, and only then turns and decodes. fit_within
 * works on that decoded picture and needs no bytes. Raw libvips pointers pass to shared pointers
 * through own, and library errors become text through take_error.
 */
#include "net/upright.hpp"

#include "base/lazy/vips_start.hpp"

#include <vips/vips.h>

#include <array>
#include <mutex>
#include <string>

namespace tarnwick::net {

bool codec_ready() { return !lazy::start_vips(); }

namespace {

std::string take_error(std::string_view what) {
    std::string text = vips_error_buffer();
    // The error buffer gathers text until it is cleared, so a message left here would show up in
    // the next failure.
    vips_error_clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? std::string(what) : std::string(what) + ": " + text;
}

using Loader = int (*)(void*, size_t, VipsImage**, ...);

// The formats that may decode, by the loader libvips guesses from the
// content. Every other loader (SVG, PDF, ImageMagick, ...) never sees
// bytes from outside.
struct Allowed {
    std::string_view name;  // the loader class libvips picks
    Loader load;
};
const std::array<Allowed, 5> allowed{{
    {"VipsForeignLoadJpegBuffer", vips_jpegload_buffer},
    {"VipsForeignLoadPngBuffer", vips_pngload_buffer},
    {"VipsForeignLoadSpngBuffer", vips_pngload_buffer},
    {"VipsForeignLoadWebpBuffer", vips_webpload_buffer},
    {"VipsForeignLoadTiffBuffer", vips_tiffload_buffer},
}};

std::shared_ptr<_VipsImage> own(VipsImage* p) {
    return std::shared_ptr<_VipsImage>(p, [](VipsImage* q) { if (q) g_object_unref(q); });
}

}  // namespace

int Upright::width() const { return vips_image_get_width(image.get()); }
int Upright::height() const { return vips_image_get_height(image.get()); }
int Upright::bands() const { return vips_image_get_bands(image.get()); }

Result<Upright> load_upright(std::string_view bytes, std::size_t limit) {
    if (auto error = lazy::start_vips()) return fail(*error);
    const char* found = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
    vips_error_clear();
    const Allowed* loader = nullptr;
    for (auto& a : allowed)
        if (found && a.name == found) loader = &a;
    if (!loader) return fail("unsupported picture format");

    // The loaders read only the header here; pixels come on demand.
    VipsImage* raw = nullptr;
    if (loader->load(const_cast<char*>(bytes.data()), bytes.size(), &raw, nullptr) != 0)
        return fail(take_error("the picture does not decode"));
    auto head = own(raw);
    // Computed in double because the product can pass the int range: 40000 x 30000 x 4 bands x 1
    // byte is 4,800,000,000, over the default limit of 536,870,912, so it is refused.
    double need = double(vips_image_get_width(raw)) * vips_image_get_height(raw) * vips_image_get_bands(raw) *
                  double(vips_format_sizeof(vips_image_get_format(raw)));
    if (need > double(limit)) return fail("the picture is too large to decode");

    // A missing or damaged orientation leaves the picture as stored.
    VipsImage* turned = nullptr;
    if (vips_autorot(raw, &turned, nullptr) != 0) {
        vips_error_clear();
        turned = raw;
        // head and rotated each drop one reference, so sharing raw needs a second one.
        g_object_ref(turned);
    }
    auto rotated = own(turned);
    // The pixels are decoded here, so damaged pixel data fails at this point. The copy no longer
    // reads from bytes, which the caller may release after the return.
    VipsImage* decoded = vips_image_copy_memory(turned);
    if (!decoded) return fail(take_error("the picture does not decode"));
    return Upright{own(decoded)};
}

Result<Upright> fit_within(const Upright& picture, int side) {
    if (!picture.image || side <= 0) return fail("no picture");
    if (picture.width() <= side && picture.height() <= side) return picture;
    VipsImage* out = nullptr;
    // With 4000 x 3000 and a side of 1000 this gives 1000 x 750.
    if (vips_thumbnail_image(picture.image.get(), &out, side, "height", side, "size", VIPS_SIZE_DOWN, nullptr) != 0)
        return fail(take_error("the picture could not be scaled"));
    return Upright{own(out)};
}

}  // namespace tarnwick::net
