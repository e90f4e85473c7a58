// net::load_upright: picture bytes decoded and turned upright by their EXIF
// orientation. Only PNG, JPEG, WebP and TIFF decode (the content decides, not
// a name), and a picture whose header promises more pixels than the memory
// limit is refused before any pixel is decoded. Never touches a file.
#pragma once
#include "base/result.hpp"

#include <cstddef>
#include <memory>
#include <string_view>

struct _VipsImage;

namespace tarnwick::net {

// A decoded picture, in the channels and depth the file stores.
struct Upright {
    std::shared_ptr<_VipsImage> image;
    int width() const;
    int height() const;
    int bands() const;
};

// Decoding would need more than this: refused from the header alone.
inline constexpr std::size_t picture_memory_limit = std::size_t{512} << 20;

// Starts the image library once per process; false when it cannot start.
bool codec_ready();

// The picture scaled down (never up) to fit a square of `side` pixels,
// keeping its aspect ratio; the same picture when it fits already.
Result<Upright> fit_within(const Upright& picture, int side);

Result<Upright> load_upright(std::string_view bytes, std::size_t limit = picture_memory_limit);

}  // namespace tarnwick::net
