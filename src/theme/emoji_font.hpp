// Emoji in colour wherever text is drawn: which characters form one emoji
// (a face with its skin tone, people joined by U+200D, a flag, a keycap),
// and their pictures from the colour emoji font, rendered at the pixel size
// they are drawn at into a texture of their own. The font is mapped and its
// sequences shaped (HarfBuzz) only once some text holds an emoji. Layout
// needs only the first half, so it works without fonts (tests' metrics).
#pragma once
#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tarnwick::theme::emoji {

// How many characters from `at` form one emoji shown as a picture, or 0:
// characters that default to emoji presentation, or any pictograph asked to
// show as one (U+FE0F, a skin tone, a keycap, a joined sequence, a flag).
std::size_t cluster_at(std::u32string_view chars, std::size_t at);

// The room an emoji takes in a line of text at `size` points, and the
// height its picture is drawn at.
float advance(float size);
float height(float size);

struct Tile {
    ImTextureID texture{};
    ImVec2 uv0, uv1;
    float width_px = 0, height_px = 0;  // as rendered
};

// The picture of one emoji at `height_px` pixels: rendered the first time it
// is asked for (with a renderer only); nothing when the font has no picture
// for it or there is no renderer.
std::optional<Tile> tile(std::u32string_view cluster, int height_px);

// Between frames: releases textures replaced during the frame.
void between_frames();
// The window's GL context is going: forgets every texture.
void reset();

}  // namespace tarnwick::theme::emoji
