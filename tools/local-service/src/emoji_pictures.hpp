// The emoji pictures at /emoji/{key}.webp: drawn from the Noto Color Emoji
// font (Debian's fonts-noto-color-emoji) by libvips' text renderer on the
// first request for each, then kept for the life of the process, so the
// service starts at once and a picker's second opening costs nothing.
#pragma once

#include "result.hpp"

#include <optional>
#include <string>

namespace local_service {

constexpr const char* emoji_font_file = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr int emoji_picture_side = 64;

// The WebP bytes (RGBA, emoji_picture_side square) of the emoji with this
// picture key; none when the catalogue has no such key; a failure text when
// it cannot be drawn (the font missing). Safe from any thread.
std::optional<Result<std::string>> emoji_webp(const std::string& key);

}  // namespace local_service
