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
// rendered. `context` is the gl_context_serial() the texture was made in: a
// name from a window that is gone is dropped, never deleted, as in another
// window's context it names one of that window's textures. Main thread only.
void gl_retire_texture(std::uint32_t texture, std::uint64_t context);
void gl_delete_retired();

// Texture names belong to the GL context that made them, and each window has
// its own. The number of the window whose context is current; it changes
// when gl_context_ended() is called.
std::uint64_t gl_context_serial();
// The current window's context is about to go (it is still current): its
// retired pictures and the icon textures are deleted, so the next window
// makes its own.
void gl_context_ended();

}  // namespace tarnwick::icons
