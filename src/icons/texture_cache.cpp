/*
 * Turns an icon and a pixel size into a texture, or into a message saying why there is none, and
 * remembers either outcome by key. A miss in the cache takes the drawing's bytes, looks for pixels
 * kept by an earlier run, and rasterises only when none fit; the texture maker then turns the
 * pixels into a texture.
 */
#include "icons/texture_cache.hpp"

#include "icons/gl_texture.hpp"
#include "base/assets.hpp"
#include "base/log.hpp"
#include "base/pixel_store.hpp"

#include <fmt/format.h>

namespace tarnwick::icons {
namespace {

IconTexture load(Icon icon, std::uint32_t px, const TextureMaker& maker) {
    IconTexture out;
    auto asset = asset_name(icon);
    if (asset.empty()) {
        out.error = "painted from shapes, not a drawing";
        return out;
    }
    auto bytes = assets::bytes(asset);
    if (bytes.empty()) {
        out.error = "the drawing is missing from the program";
        return out;
    }
    // Kept from an earlier start: drawn without opening the picture library.
    const std::string kept_as = fmt::format("icon-{}-{}", name(icon), px);
    // Both sides must match the size asked for; a kept picture of another size falls through to
    // rasterising, which stores a new one under the same name.
    if (auto kept = pixel_store::find(kept_as, bytes); kept && kept->width == int(px) && kept->height == int(px)) {
        out.texture = maker.create(Image{kept->width, kept->height, std::move(kept->rgba)}, out.error);
        return out;
    }
    auto raster = rasterise(bytes, px);
    if (!raster.image) {
        out.error = raster.error;
        return out;
    }
    // Pixels are kept before the texture is made, so a failed creation does not lose the
    // rasterising work.
    pixel_store::keep(kept_as, bytes, {raster.image->width, raster.image->height, raster.image->rgba});
    out.texture = maker.create(*raster.image, out.error);
    return out;
}

}  // namespace

TextureCache::TextureCache(TextureMaker maker) : maker_(std::move(maker)) {}

TextureCache::~TextureCache() = default;

const IconTexture& TextureCache::get(Icon icon, std::uint32_t px) {
    auto key = texture_key(icon, px);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
    auto entry = load(icon, px, maker_);
    if (!entry.texture && icon != Icon::Brand) log::get("icons")->warn("icon {}: {}", name(icon), entry.error);
    // Map nodes do not move, so the returned reference survives later insertions and ends only
    // with clear().
    return entries_.emplace(std::move(key), std::move(entry)).first->second;
}

void TextureCache::clear() {
    for (auto& [key, entry] : entries_)
        if (entry.texture && maker_.destroy) maker_.destroy(*entry.texture);
    entries_.clear();
}

TextureCache& texture_cache() {
    static TextureCache cache(gl_texture_maker());
    return cache;
}

}  // namespace tarnwick::icons
