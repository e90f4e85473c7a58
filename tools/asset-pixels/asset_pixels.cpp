// Build step: decodes one of the program's pictures into the form it is
// drawn from (width and height as little-endian 32-bit numbers, then
// straight-alpha RGBA rows), so the program needs no picture library for it.
//
//     tarnwick_asset_pixels IN.png OUT.rgba
#include <vips/vips.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "asset pixels: %s: %s\n", what, vips_error_buffer());
    return 1;
}

void put_u32(std::ofstream& out, std::uint32_t v) {
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.write(bytes, 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
        return 2;
    }
    if (VIPS_INIT(argv[0])) return fail("starting libvips");
    VipsImage* in = vips_image_new_from_file(argv[1], "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!in) return fail(argv[1]);
    VipsImage* rgba = in;
    if (!vips_image_hasalpha(in)) {
        if (vips_addalpha(in, &rgba, nullptr) != 0) return fail("adding alpha");
        g_object_unref(in);
    }
    if (vips_image_get_bands(rgba) != 4 || vips_image_get_format(rgba) != VIPS_FORMAT_UCHAR) {
        std::fprintf(stderr, "asset pixels: %s is not 8-bit RGBA\n", argv[1]);
        return 1;
    }
    size_t size = 0;
    void* mem = vips_image_write_to_memory(rgba, &size);
    if (!mem) return fail("decoding");
    const int width = vips_image_get_width(rgba), height = vips_image_get_height(rgba);
    if (size != static_cast<size_t>(width) * height * 4) return fail("decoding");
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    put_u32(out, static_cast<std::uint32_t>(width));
    put_u32(out, static_cast<std::uint32_t>(height));
    out.write(static_cast<const char*>(mem), static_cast<std::streamsize>(size));
    g_free(mem);
    g_object_unref(rgba);
    if (!out.flush()) {
        std::fprintf(stderr, "asset pixels: could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
