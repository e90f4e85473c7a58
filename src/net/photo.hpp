// The profile photo as it is sent: a decoded picture reduced to fit within
// 512 by 512 pixels (proportions kept, smaller pictures keep their size),
// turned into 8-bit RGB without alpha and encoded as JPEG.
#pragma once
#include "base/result.hpp"
#include "net/upright.hpp"

#include <string>

namespace tarnwick::net {

inline constexpr int photo_side = 512;

// The JPEG bytes, or the image library's error.
Result<std::string> photo_jpeg(const Upright& picture);

}  // namespace tarnwick::net
