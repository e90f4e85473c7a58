/*
 * Paints a round avatar from a picture if one is at hand, otherwise from initials on a colour
 * hashed from the key. The picture path draws a white circle and rewrites its vertices' texture
 * coordinates, while the initials path picks a fill, then a text colour that contrasts with it.
 * Nothing is stored, so the choice is made again at each paint and a picture replaces the initials
 * as soon as the source returns it.
 */
#include "kit/avatars.hpp"
#include "base/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "theme/text.hpp"
#include "theme/text_layout.hpp"

namespace tarnwick::ui::kit {

// The hash picks by position: reordering these changes the colours people already have, and the
// count must match the modulo in avatar_colour_index.
const std::array<Rgba, 10> AVATAR_COLOURS = {
    rgba(0x7858fbff), rgba(0x00b894ff), rgba(0x0984e3ff), rgba(0xe17055ff), rgba(0xe84393ff),
    rgba(0x00cec9ff), rgba(0xf6b93bff), rgba(0xa29bfeff), rgba(0xfd79a8ff), rgba(0x20bf6bff),
};

std::size_t avatar_colour_index(std::string_view key, std::string_view name) {
    const std::u32string chars = utf8::decode(key.empty() ? name : key);
    std::uint32_t h = 0;
    for (char32_t c : chars) {
        // Characters above U+FFFF are hashed as their two UTF-16 surrogates: U+1F600 gives v =
        // 0xF600, then the units 0xD83D and 0xDE00.
        if (c > 0xFFFF) {
            const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
            h = h * 31u + (0xD800u + (v >> 10));
            h = h * 31u + (0xDC00u + (v & 0x3FF));
        } else {
            h = h * 31u + static_cast<std::uint32_t>(c);
        }
    }
    // For "ab" the hash is 97 x 31 + 98 = 3105, so index 5. An empty key and name give index 0.
    return h % 10u;
}

float relative_luminance(Rgba c) {
    auto lin = [](std::uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return static_cast<float>(0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b));
}

// The first avatar colour has a luminance of about 0.18 and gets white text; the seventh, at about
// 0.55, gets the dark one.
Rgba initials_colour(Rgba fill) { return relative_luminance(fill) > 0.2f ? rgba(0x15132eff) : k_white; }

ImVec2 cover_uv(ImVec2 uv, ImVec2 size) {
    // Sides of at least 1 keep the ratios below from dividing by zero.
    const float w = std::max(1.f, size.x), h = std::max(1.f, size.y);
    uv = {std::clamp(uv.x, 0.f, 1.f), std::clamp(uv.y, 0.f, 1.f)};
    // Only the longer side is cropped: for a 200 x 100 picture u runs from 0.25 to 0.75 while v
    // keeps its full range.
    if (w > h) uv.x = uv.x * (h / w) + (1 - h / w) / 2;
    else uv.y = uv.y * (w / h) + (1 - w / h) / 2;
    return uv;
}

void round_image(ImDrawList* dl, const ImRect& rect, ImTextureID texture, ImVec2 size) {
    const ImVec2 c = rect.GetCenter();
    const float r = rect.GetWidth() * 0.5f;
    if (r <= 0) return;
    // Dear ImGui tessellates the anti-aliased circle; each vertex then gets
    // its texture coordinate from its place in the rectangle.
    dl->PushTextureID(texture);
    // Vertices before this index belong to earlier shapes and must keep their coordinates.
    const int first = dl->VtxBuffer.Size;
    dl->AddCircleFilled(c, r, IM_COL32_WHITE, 0);
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        const ImVec2 uv{(v.pos.x - rect.Min.x) / std::max(1.f, rect.GetWidth()),
                        (v.pos.y - rect.Min.y) / std::max(1.f, rect.GetHeight())};
        // The circle's soft edge can reach just past the rectangle; cover_uv clamps those points
        // back to its border.
        v.uv = cover_uv(uv, size);
    }
    dl->PopTextureID();
}

void paint_initials(ImDrawList* dl, const ImRect& rect, std::string_view key, std::string_view name) {
    const Rgba fill = AVATAR_COLOURS[avatar_colour_index(key, name)];
    const ImVec2 c = rect.GetCenter();
    const float r = rect.GetWidth() * 0.5f;
    dl->AddCircleFilled(c, r, to_draw(fill), 0);
    // The colour is premultiplied, so this is a faint white ring; its radius is half a point
    // smaller to keep the 1-point line inside the disc.
    dl->AddCircle(c, std::max(0.f, r - 0.5f), to_draw(Rgba{20, 20, 20, 20}), 0, 1.f);
    const float size = std::round(0.4f * rect.GetWidth());
    // The key sets the colour but the name sets the letters, so a rename under the same key keeps
    // the colour. Text that would round to size 0 is skipped.
    if (size >= 1) theme::paint_text(dl, theme::CENTER_CENTER, theme::initials(name), initials_colour(fill), c, size, 700);
}

void paint_avatar(PictureSource& pictures, ImDrawList* dl, const ImRect& rect, std::string_view key,
                  std::string_view name, std::optional<std::string_view> path) {
    if (path && !path->empty()) {
        pictures.request(*path);
        if (auto pic = pictures.find(*path)) {
            round_image(dl, rect, pic->texture, pic->size);
            return;
        }
    }
    paint_initials(dl, rect, key, name);
}

}  // namespace tarnwick::ui::kit
