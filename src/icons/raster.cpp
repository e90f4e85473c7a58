#include "icons/raster.hpp"

#include "base/lazy/vips_start.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

namespace tarnwick::icons {
namespace {

// Beyond this a texture would not fit common GL limits; icons never get near.
constexpr float k_max_px = 4096.f;

bool start_vips(std::string& error) {
    auto why = lazy::start_vips();
    if (why) error = *why;
    return !why;
}

std::string take_vips_error(std::string_view step) {
    std::string text = vips_error_buffer();
    vips_error_clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty()) return std::string(step);
    return fmt::format("{}: {}", step, text);
}

// Owns one VipsImage reference.
struct Ref {
    VipsImage* p = nullptr;
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (p) g_object_unref(p);
    }
};

}  // namespace

std::uint32_t pixel_size(float side_points, float pixels_per_point) {
    float v = side_points * pixels_per_point;
    if (!(v >= 8.f)) return 8;  // also catches NaN
    v = std::min(v, k_max_px);
    return static_cast<std::uint32_t>(std::round(v));  // halves away from zero
}

std::string texture_key(Icon icon, std::uint32_t px) { return fmt::format("bytes://icon-{}-{}.svg", name(icon), px); }

Rasterised rasterise(std::span<const unsigned char> svg, std::uint32_t px) {
    Rasterised out;
    if (svg.empty()) {
        out.error = "no drawing";
        return out;
    }
    if (px == 0 || px > static_cast<std::uint32_t>(k_max_px)) {
        out.error = fmt::format("unsupported size {}", px);
        return out;
    }
    if (!start_vips(out.error)) return out;

    // The loader is lazy: this reads the document's size, not its pixels.
    Ref head;
    if (vips_svgload_buffer(const_cast<unsigned char*>(svg.data()), svg.size(), &head.p, nullptr) != 0) {
        out.error = take_vips_error("not a drawing");
        return out;
    }
    const int doc = std::max(head.p->Xsize, head.p->Ysize);
    if (doc <= 0) {
        out.error = "the drawing has no size";
        return out;
    }
    const double scale = static_cast<double>(px) / doc;

    Ref loaded;
    if (vips_svgload_buffer(const_cast<unsigned char*>(svg.data()), svg.size(), &loaded.p, "scale", scale,
                            nullptr) != 0) {
        out.error = take_vips_error("drawing");
        return out;
    }
    // The loader rounds the scaled size; centre it on the exact square.
    Ref square;
    const int side = static_cast<int>(px);
    if (vips_gravity(loaded.p, &square.p, VIPS_COMPASS_DIRECTION_CENTRE, side, side, nullptr) != 0) {
        out.error = take_vips_error("drawing");
        return out;
    }
    if (vips_image_get_bands(square.p) != 4 || vips_image_get_format(square.p) != VIPS_FORMAT_UCHAR) {
        out.error = "the drawing did not come out as RGBA";
        return out;
    }
    size_t size = 0;
    void* mem = vips_image_write_to_memory(square.p, &size);
    if (!mem) {
        out.error = take_vips_error("drawing");
        return out;
    }
    Image image;
    image.width = side;
    image.height = side;
    image.rgba.assign(static_cast<unsigned char*>(mem), static_cast<unsigned char*>(mem) + size);
    g_free(mem);
    if (image.rgba.size() != static_cast<size_t>(side) * side * 4) {
        out.error = "the drawing came out the wrong size";
        return out;
    }
    for (size_t i = 0; i < image.rgba.size(); i += 4) std::memset(&image.rgba[i], 255, 3);
    out.image = std::move(image);
    return out;
}

}  // namespace tarnwick::icons
