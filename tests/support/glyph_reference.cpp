/*
 * Reduces a font's own rendering and a region of a screenshot to on/off pixel masks, then scores
 * how far the masks overlap once position and size are taken out. Colour is judged separately: the
 * mean of the strongly coloured pixels on screen is set against the same mean over an emoji glyph,
 * by distance. Failures come back as empty results rather than errors, and a mask without ink
 * scores 0, so a missing font reads as no likeness.
 */
#include "support/glyph_reference.hpp"

#include <vips/vips.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnwick::test {
namespace {

FT_Library library() {
    // Created once on first use and shared by the faces opened here; callers test it for null
    // before opening one.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

struct Bounds {
    int x0, y0, x1, y1;  // x1, y1 past the end; empty when x1 <= x0
};

Bounds bounds(const Ink& ink) {
    // Starts inside out, so the first ink pixel sets all four edges, and a mask without ink keeps
    // x1 at 0, which likeness() reads as empty.
    Bounds b{ink.width, ink.height, 0, 0};
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (ink.on[static_cast<std::size_t>(y) * ink.width + x]) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

bool colourful(const unsigned char* p) {
    // Measures the spread between channels, not brightness: (200, 150, 110) just passes with 90,
    // while white, black and grey have none.
    const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    return hi - lo >= 90;
}

}  // namespace

int Ink::count() const { return static_cast<int>(std::count(on.begin(), on.end(), true)); }

Ink reference_ink(const std::string& font_path, int face_index, const std::u32string& visual, int pixels) {
    Ink out;
    FT_Face face = nullptr;
    if (!library() || FT_New_Face(library(), font_path.c_str(), face_index, &face) != 0) return out;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    // For two characters at 20 pixels the canvas is 120 by 60, with the baseline at row 40 and the
    // pen starting at column 10.
    const int ascent = pixels * 2, w = pixels * 2 * static_cast<int>(visual.size() + 1), h = pixels * 3;
    out.width = w;
    out.height = h;
    out.on.assign(static_cast<std::size_t>(w) * h, false);
    int pen = pixels / 2;
    for (char32_t c : visual) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Index 0 is the font's missing-glyph box; drawing it would make a reference that matches
        // the very failure being looked for.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
            FT_Done_Face(face);
            return {};
        }
        const FT_GlyphSlot g = face->glyph;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                // bitmap_top counts upwards from the baseline while rows count downwards, hence
                // the subtraction.
                const int px = pen + g->bitmap_left + static_cast<int>(x), py = ascent - g->bitmap_top + static_cast<int>(y);
                if (px < 0 || py < 0 || px >= w || py >= h) continue;
                if (g->bitmap.buffer[y * g->bitmap.pitch + x] > 127) out.on[static_cast<std::size_t>(py) * w + px] = true;
            }
        // Advances are in 1/64 pixel: 832 moves the pen 13 pixels.
        pen += static_cast<int>(g->advance.x >> 6);
    }
    FT_Done_Face(face);
    return out;
}

Ink screen_ink(const std::vector<unsigned char>& rgba, int width, int x0, int y0, int x1, int y1) {
    Ink out;
    // max() avoids a division by zero; a width of 0 then clamps both x edges to 0 and gives an
    // empty mask.
    const int height = static_cast<int>(rgba.size() / 4 / static_cast<std::size_t>(std::max(width, 1)));
    x0 = std::clamp(x0, 0, width), x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height), y1 = std::clamp(y1, 0, height);
    if (x1 <= x0 || y1 <= y0) return out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.on.assign(static_cast<std::size_t>(out.width) * out.height, false);
    auto lum = [&](int x, int y) {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    };
    std::array<int, 256> hist{};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++hist[static_cast<std::size_t>(lum(x, y))];
    // max_element returns the first maximum, so on a tie the darkest of the commonest levels is
    // the ground.
    const int ground = static_cast<int>(std::max_element(hist.begin(), hist.end()) - hist.begin());
    int strongest = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) strongest = std::max(strongest, std::abs(lum(x, y) - ground));
    if (strongest < 24) return out;  // nothing stands off the ground
    // The absolute difference serves light text on dark and dark on light alike. With a strongest
    // difference of 200, one of 67 is ink (201 > 200) and one of 66 is not (198).
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out.on[static_cast<std::size_t>(y - y0) * out.width + (x - x0)] = std::abs(lum(x, y) - ground) * 3 > strongest;
    return out;
}

double likeness(const Ink& a, const Ink& b) {
    const Bounds ba = bounds(a), bb = bounds(b);
    if (ba.x1 <= ba.x0 || bb.x1 <= bb.x0) return 0;
    const int w = ba.x1 - ba.x0, h = ba.y1 - ba.y0;
    const double sx = static_cast<double>(bb.x1 - bb.x0) / w, sy = static_cast<double>(bb.y1 - bb.y0) / h;
    int both = 0, either = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ia = a.on[static_cast<std::size_t>(y + ba.y0) * a.width + x + ba.x0];
            // Samples at pixel centres: a box 10 wide against one 20 wide gives sx = 2, so x = 0
            // reads column 1 and x = 9 reads column 19. The min keeps the sample inside the box.
            const int bx = bb.x0 + std::min(static_cast<int>((x + 0.5) * sx), bb.x1 - bb.x0 - 1);
            const int by = bb.y0 + std::min(static_cast<int>((y + 0.5) * sy), bb.y1 - bb.y0 - 1);
            const bool ib = b.on[static_cast<std::size_t>(by) * b.width + bx];
            both += ia && ib;
            either += ia || ib;
        }
    return either ? static_cast<double>(both) / either : 0;
}

Colour colourful_mean(const std::vector<unsigned char>& rgba, int width, int x0, int y0, int x1, int y1) {
    Colour c;
    const int height = static_cast<int>(rgba.size() / 4 / static_cast<std::size_t>(std::max(width, 1)));
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
            const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            if (!colourful(p)) continue;
            c.r += p[0], c.g += p[1], c.b += p[2];
            ++c.count;
        }
    // With nothing counted the channels stay 0, so callers need `count` to tell "no colour found"
    // from a real mean.
    if (c.count) c.r /= c.count, c.g /= c.count, c.b /= c.count;
    return c;
}

Colour emoji_reference_colour(char32_t ch) {
    Colour c;
    FT_Face face = nullptr;
    if (!library() || FT_New_Face(library(), "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0, &face) != 0)
        return c;
    // Colour bitmap fonts come in fixed sizes, so one is selected instead of asking for a pixel
    // size.
    if (face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0) {
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        if (index && FT_Load_Glyph(face, index, FT_LOAD_COLOR) == 0 &&
            face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x) {
                    const unsigned char* p = bm.buffer + y * bm.pitch + x * 4;
                    if (p[3] < 250) continue;  // opaque pixels only: the edges blend with the ground
                    // FreeType stores these pixels blue first; they are swapped so the mean
                    // compares with RGBA screenshots.
                    const unsigned char rgb[3] = {p[2], p[1], p[0]};
                    if (!colourful(rgb)) continue;
                    c.r += rgb[0], c.g += rgb[1], c.b += rgb[2];
                    ++c.count;
                }
        }
    }
    FT_Done_Face(face);
    if (c.count) c.r /= c.count, c.g /= c.count, c.b /= c.count;
    return c;
}

double colour_distance(const Colour& a, const Colour& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

std::vector<unsigned char> read_rgba(const std::string& png, int& width, int& height) {
    std::vector<unsigned char> out;
    if (VIPS_INIT("tarnwick-tests") != 0) return out;
    VipsImage* im = vips_image_new_from_file(png.c_str(), nullptr);
    if (!im) {
        vips_error_clear();
        return out;
    }
    VipsImage* u8 = nullptr;
    if (vips_cast_uchar(im, &u8, nullptr) == 0) {
        std::size_t size = 0;
        auto* px = static_cast<unsigned char*>(vips_image_write_to_memory(u8, &size));
        const int bands = vips_image_get_bands(u8);
        width = vips_image_get_width(u8);
        height = vips_image_get_height(u8);
        // Pictures with one or two bands, such as greyscale, give an empty result although width
        // and height are already set.
        if (px && bands >= 3) {
            out.resize(static_cast<std::size_t>(width) * height * 4);
            for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
                for (int c = 0; c < 3; ++c) out[i * 4 + c] = px[i * bands + c];
                out[i * 4 + 3] = bands >= 4 ? px[i * bands + 3] : 255;
            }
        }
        g_free(px);
        g_object_unref(u8);
    }
    vips_error_clear();
    g_object_unref(im);
    return out;
}

}  // namespace tarnwick::test
