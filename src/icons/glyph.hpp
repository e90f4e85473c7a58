// Painting icons: the line drawings as tinted textures at their exact pixel
// size, the brand mark from shapes, and the four-colour Google mark. Colours
// are the toolkit's straight-alpha ImU32; never reads a palette.
#pragma once
#include <imgui.h>

#include "icons/icon.hpp"
#include "icons/texture_cache.hpp"

namespace tarnwick::icons {

// Paints `icon` over the rectangle [min, max] in `tint`, at the toolkit's
// current pixels-per-point, through the program's texture cache.
void glyph(ImDrawList* painter, ImVec2 min, ImVec2 max, Icon icon, ImU32 tint);

// The same with the cache and the pixels-per-point given.
void glyph(ImDrawList* painter, ImVec2 min, ImVec2 max, Icon icon, ImU32 tint, TextureCache& cache,
           float pixels_per_point);

// The brand mark, a speech bubble, filled in `tint`.
void brand_mark(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 tint);

// The mark of the "Continue with Google" button, centred in the rectangle.
void google_mark(ImDrawList* painter, ImVec2 min, ImVec2 max);

// The toolkit's pixels per point: Dear ImGui's framebuffer scale, so a
// change of display scale gives new pixel sizes and new textures.
float pixels_per_point();

}  // namespace tarnwick::icons
