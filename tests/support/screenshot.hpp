// Screenshots for real-window tests: the back buffer to a PNG a person can
// look at. No pixel goldens: software rendering varies.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test {

// Writes RGBA rows (top first) as a PNG; false with `error` on failure.
bool write_png(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height,
               std::string& error);

// How many distinct colours a picture has, counting up to `cap`.
int distinct_colours(const std::vector<unsigned char>& rgba, int cap = 64);

// The colour a PNG shows at a point, as RGB; nothing when it can't be read.
std::optional<std::array<int, 3>> pixel_at(const std::string& png, float x, float y);

// The colours of one row of a PNG from x0 up to x1, as RGB; empty when it
// can't be read.
std::vector<std::array<int, 3>> row_at(const std::string& png, float y, float x0, float x1);

// How many pixels of a PNG inside [x0, x1) x [y0, y1) are strongly coloured
// (their channels at least 90 apart): an emoji in colour has many, grey text
// and the palettes' neutral grounds none. -1 when the PNG can't be read.
int colourful_pixels(const std::string& png, int x0, int y0, int x1, int y1);

// The folder tests write screenshots into (created on demand).
std::string screenshot_dir();

// How many pixels two screenshots of one size differ in; nothing when either
// can't be read or their sizes differ.
std::optional<int> pixels_differing(const std::string& png_a, const std::string& png_b);

}  // namespace tarnwick::test
