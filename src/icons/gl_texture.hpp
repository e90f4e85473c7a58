// OpenGL textures for icons (linear filtering, clamped edges, no mipmaps)
// and for pictures (the same, with mipmaps when asked). Needs a current GL
// context; never rasterises.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "icons/texture_cache.hpp"

namespace tarnwick::icons {

TextureMaker gl_texture_maker();

// A texture of `width` x `height` RGBA pixels; nothing, with `error` set,
// when the driver refuses it.
std::optional<std::uint32_t> gl_upload_rgba(int width, int height, const std::uint8_t* rgba, bool mipmaps,
                                            std::string& error);
void gl_delete_texture(std::uint32_t texture);
// A picture the state let go of while the frame may still draw it: kept
// until gl_delete_retired(), which the shell calls once the frame was
// rendered. Main thread only.
void gl_retire_texture(std::uint32_t texture);
void gl_delete_retired();

}  // namespace tarnwick::icons
