// Icon textures by key ("bytes://icon-send-32.svg"): each icon is rasterised
// once per pixel size and kept until the cache is cleared. Texture creation
// sits behind `TextureMaker` so the cache runs without GL in tests. Main
// thread only: rasterising happens in the call that first needs a size.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "icons/icon.hpp"
#include "icons/raster.hpp"

namespace tarnwick::icons {

// Turns pixels into a toolkit texture and gives it back.
struct TextureMaker {
    // Nothing, with `error` set, when the texture cannot be made.
    std::function<std::optional<ImTextureID>(const Image&, std::string& error)> create;
    std::function<void(ImTextureID)> destroy;
};

// One key's outcome: a texture, or why there is none. Failures stay cached
// so a broken drawing is reported once, not every frame.
struct IconTexture {
    std::optional<ImTextureID> texture;
    std::string error;
};

class TextureCache {
public:
    explicit TextureCache(TextureMaker maker);
    ~TextureCache();  // leaves textures alone: the GL context may be gone
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of `icon` at `px` pixels, rasterised on first use. The
    // brand mark has no drawing and always fails.
    const IconTexture& get(Icon icon, std::uint32_t px);

    std::size_t size() const { return entries_.size(); }
    // Destroys every texture (while the GL context is current).
    void clear();

private:
    TextureMaker maker_;
    std::map<std::string, IconTexture, std::less<>> entries_;
};

// The program's cache, making OpenGL textures.
TextureCache& texture_cache();

}  // namespace tarnwick::icons
