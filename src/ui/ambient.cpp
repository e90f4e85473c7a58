/*
 * Composites the palette's fill and glows in software on a coarse grid of samples, then shows the
 * result as one stretched texture. paint_ambient_cached keeps that texture in app.backdrop, keyed
 * by whole-point size and palette; on a mismatch it has ambient_pixels sample the background
 * again, with strength giving each glow's falloff. A failed upload leaves the cache empty, so the
 * next call tries again and the meshes are drawn meanwhile.
 */
#include "ui/ambient.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/app.hpp"
#include "theme/painters.hpp"
#include "kit/panels.hpp"

namespace tarnwick::ui {
namespace {

// Points per picture pixel: the glows are smooth, so a coarse picture
// stretched with linear filtering looks the same as the meshes.
constexpr int k_step = 4;

struct Premul {
    float r = 0, g = 0, b = 0, a = 0;
};

// Only rescales bytes to 0..1: the palette's channels are taken as already multiplied by alpha,
// which the blend and the final division rely on.
Premul premul(theme::Rgba c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

// The glow's strength at a distance `d` (1 at the rim): the mesh's rings
// fade as (1 - m/12)^1.6 and the triangles blend linearly between rings.
float strength(float d) {
    if (d >= 1) return 0;
    static const auto rings = [] {
        std::array<float, theme::GLOW_RINGS + 1> s{};
        for (int m = 0; m <= theme::GLOW_RINGS; ++m)
            s[m] = std::pow(1.f - static_cast<float>(m) / theme::GLOW_RINGS, 1.6f);
        return s;
    }();
    const float t = d * theme::GLOW_RINGS;
    // Just below the rim, t can round up to the last ring; the cap keeps m + 1 inside the table.
    // With 12 rings, d = 0.125 gives t = 1.5, halfway between rings 1 and 2.
    const int m = std::min(static_cast<int>(t), theme::GLOW_RINGS - 1);
    const float f = t - m;
    return rings[m] + (rings[m + 1] - rings[m]) * f;
}

}  // namespace

std::vector<std::uint8_t> ambient_pixels(const theme::Palette& palette, int width, int height, int step,
                                         int& pixels_wide, int& pixels_high) {
    step = std::max(1, step);
    // The extra sample puts the last grid point on or past the edge: width 10 at step 4 gives 4
    // samples, at 0, 4, 8 and 12.
    pixels_wide = std::max(2, (std::max(1, width) + step - 1) / step + 1);
    pixels_high = std::max(2, (std::max(1, height) + step - 1) / step + 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(pixels_wide) * pixels_high * 4);
    const Premul base = premul(palette.window_bg);
    struct Shape {
        float cx, cy, rx, ry;
        Premul colour;
    };
    std::vector<Shape> shapes;
    // Centres are fractions of the window, radii 0.6 of a size in points; the small floor prevents
    // division by zero.
    for (const theme::Glow& g : palette.glows)
        shapes.push_back({g.at[0] * width, g.at[1] * height, std::max(0.6f * g.size[0], 1e-3f),
                          std::max(0.6f * g.size[1], 1e-3f), premul(g.color)});
    for (int y = 0; y < pixels_high; ++y)
        for (int x = 0; x < pixels_wide; ++x) {
            const float px = static_cast<float>(x * step), py = static_cast<float>(y * step);
            Premul c = base;
            for (const Shape& s : shapes) {
                const float dx = (px - s.cx) / s.rx, dy = (py - s.cy) / s.ry;
                const float k = strength(std::sqrt(dx * dx + dy * dy));
                if (k <= 0) continue;
                const float a = s.colour.a * k;
                // Source-over blending, so later glows lie on top of earlier ones and their order
                // matters.
                c = {s.colour.r * k + c.r * (1 - a), s.colour.g * k + c.g * (1 - a), s.colour.b * k + c.b * (1 - a),
                     a + c.a * (1 - a)};
            }
            // Back to straight alpha; a fully transparent pixel becomes black instead of dividing
            // by zero.
            const float inv = c.a > 0 ? 1.f / c.a : 0.f;
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * pixels_wide + x) * 4];
            o[0] = byte(c.r * inv);
            o[1] = byte(c.g * inv);
            o[2] = byte(c.b * inv);
            o[3] = byte(c.a);
        }
    return out;
}

void paint_ambient_cached(app::App& app, app::Context& ctx, const theme::Rect& rect) {
    ImDrawList* dl = kit::layer_list(kit::Layer::Background);
    // Rounding up lets fractional sizes share a picture: widths 800.2 and 800.9 both ask for 801.
    const int w = static_cast<int>(std::ceil(rect.width())), h = static_cast<int>(std::ceil(rect.height()));
    auto& cache = app.backdrop;
    if (!cache || cache->width != w || cache->height != h || cache->palette != theme::ACTIVE) {
        app::Pixels pixels;
        pixels.rgba = ambient_pixels(theme::active(), w, h, k_step, pixels.width, pixels.height);
        auto texture = ctx.make_texture("window background", pixels, false);
        cache.reset();
        if (texture && *texture) cache = app::Backdrop{*texture, w, h, theme::ACTIVE};
    }
    // Without a picture (no graphics, or the driver refused it) the meshes stand in.
    if (!cache || cache->texture->id == 0) {
        theme::paint_ambient(dl, rect);
        return;
    }
    const auto& t = *cache->texture;
    const float tw = static_cast<float>(t.width), th = static_cast<float>(t.height);
    // The picture may reach past the rectangle (12 points for a width of 10), so the overhang is
    // clipped.
    dl->PushClipRect({rect.x0, rect.y0}, {rect.x1, rect.y1}, true);
    // Texel centres sit on the grid points the picture was sampled at.
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(t.id)), {rect.x0, rect.y0},
                 {rect.x0 + (tw - 1) * k_step, rect.y0 + (th - 1) * k_step}, {0.5f / tw, 0.5f / th},
                 {(tw - 0.5f) / tw, (th - 0.5f) / th});
    dl->PopClipRect();
}

}  // namespace tarnwick::ui
