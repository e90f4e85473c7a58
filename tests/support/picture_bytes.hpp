// Picture files made in memory for tests: a PNG of a given size, and a JPEG
// whose EXIF data says it is stored turned.
#pragma once
#include <string>

namespace tarnwick::test {

// A `width` x `height` PNG, opaque grey.
std::string png_bytes(int width, int height);
// A `width` x `height` JPEG tagged with EXIF orientation `orientation` (1..8).
std::string jpeg_bytes(int width, int height, int orientation);

}  // namespace tarnwick::test
