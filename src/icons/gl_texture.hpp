// OpenGL textures for icons: linear filtering, clamped edges, no mipmaps.
// Needs a current GL context; never rasterises.
#pragma once
#include "icons/texture_cache.hpp"

namespace tarnwick::icons {

TextureMaker gl_texture_maker();

}  // namespace tarnwick::icons
