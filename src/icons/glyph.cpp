/*
 * Paints icons into an ImGui draw list: most as a tinted texture fetched from the cache at the
 * exact pixel size, the brand and Google marks directly from shapes. The short glyph() fills in
 * the shared cache and the display scale, then hands over to the long one, which sends the brand
 * icon to brand_mark() before the cache is asked.
 */
#include "icons/glyph.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick::icons {
namespace {

constexpr ImU32 k_google_blue = IM_COL32(0x42, 0x85, 0xf4, 0xff);
constexpr ImU32 k_google_green = IM_COL32(0x34, 0xa8, 0x53, 0xff);
constexpr ImU32 k_google_yellow = IM_COL32(0xfb, 0xbc, 0x05, 0xff);
constexpr ImU32 k_google_red = IM_COL32(0xea, 0x43, 0x35, 0xff);

// The G's four arcs, degrees clockwise from three o'clock; the gap between
// 312 and 349 opens it to the upper right.
struct Arc {
    float start, end;
    ImU32 colour;
};
// Blue ends at 409, which is 49 plus a full turn, so its angles rise steadily through three
// o'clock and meet the start of green.
constexpr Arc k_google_arcs[] = {
    {349.f, 409.f, k_google_blue},
    {49.f, 153.f, k_google_green},
    {153.f, 207.f, k_google_yellow},
    {207.f, 312.f, k_google_red},
};

}  // namespace

float pixels_per_point() {
    float s = ImGui::GetIO().DisplayFramebufferScale.x;
    // A scale that is zero, negative or NaN counts as 1.
    return s > 0.f ? s : 1.f;
}

void glyph(ImDrawList* painter, ImVec2 min, ImVec2 max, Icon icon, ImU32 tint) {
    glyph(painter, min, max, icon, tint, texture_cache(), pixels_per_point());
}

void glyph(ImDrawList* painter, ImVec2 min, ImVec2 max, Icon icon, ImU32 tint, TextureCache& cache,
           float pixels_per_point) {
    if (icon == Icon::Brand) {
        brand_mark(painter, min, max, tint);
        return;
    }
    // The longer side picks the texture size: 16 points at scale 1.5 ask for 24 pixels.
    const float side = std::max(max.x - min.x, max.y - min.y);
    const auto& entry = cache.get(icon, pixel_size(side, pixels_per_point));
    if (!entry.texture) return;  // reported once by the cache
    painter->AddImage(*entry.texture, min, max, ImVec2(0, 0), ImVec2(1, 1), tint);
}

void brand_mark(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 tint) {
    const float w = max.x - min.x;
    const float h = max.y - min.y;
    // Whole units only: a width of 40 gives 6.4, cut to 6.
    const float radius = std::trunc(std::clamp(0.16f * w, 0.f, 255.f));
    painter->AddRectFilled({min.x + 0.06f * w, min.y + 0.10f * h}, {min.x + 0.94f * w, min.y + 0.72f * h}, tint,
                           radius);
    // The tail starts at 0.66 of the height, above the bubble's lower edge at 0.72, so the two
    // overlap without a gap.
    painter->AddTriangleFilled({min.x + 0.24f * w, min.y + 0.66f * h}, {min.x + 0.46f * w, min.y + 0.66f * h},
                               {min.x + 0.28f * w, min.y + 0.94f * h}, tint);
}

void google_mark(ImDrawList* painter, ImVec2 min, ImVec2 max) {
    const ImVec2 c{(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f};
    const float s = std::min(max.x - min.x, max.y - min.y);
    // With s = 100 the radius is 39 and the stroke 19, so the ring's outer edge lies at 48.5, just
    // inside the half side of 50.
    const float r = s * 0.5f * 0.78f;
    const float sw = 0.19f * s;
    if (sw > 0.f) {
        for (const auto& arc : k_google_arcs) {
            ImVec2 points[25];
            // Both ends are included, so 24 steps give 25 points and neighbouring arcs share their
            // end point.
            for (int i = 0; i <= 24; ++i) {
                float deg = arc.start + (arc.end - arc.start) * static_cast<float>(i) / 24.f;
                float a = deg * std::numbers::pi_v<float> / 180.f;
                points[i] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
            }
            painter->AddPolyline(points, 25, arc.colour, ImDrawFlags_None, sw);
        }
    }
    // The bar runs from the centre to the ring's outer edge, as thick as the stroke.
    painter->AddRectFilled({c.x, c.y - sw * 0.5f}, {c.x + r + sw * 0.5f, c.y + sw * 0.5f}, k_google_blue);
}

}  // namespace tarnwick::icons
