// Files embedded at build time (the font, the tray picture, the icon
// drawings), found by name. Never reads the disk.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace tarnwick::assets {

// The embedded bytes of asset `name`, empty when there is no such asset.
std::span<const unsigned char> bytes(std::string_view name);

}  // namespace tarnwick::assets
