// What a window should show for some characters, drawn straight from a font
// file by FreeType, to hold a screenshot against: a "?" or a missing-glyph
// box where a letter or an emoji belongs looks nothing like it.
#pragma once
#include <string>
#include <vector>

namespace tarnwick::test {

// Which pixels are ink, row by row.
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> on;
    int count() const;
};

// The characters in the order they are to be seen, left to right, pen
// moved by each glyph's advance, at `pixels` pixels per em. Empty when the
// font or a glyph is missing.
Ink reference_ink(const std::string& font_path, int face_index, const std::u32string& visual, int pixels);

// The ink inside [x0, x1) x [y0, y1) of an RGBA screenshot: pixels whose
// brightness stands off the area's own ground (its most common brightness)
// by more than a third of the strongest difference in the area.
Ink screen_ink(const std::vector<unsigned char>& rgba, int width, int x0, int y0, int x1, int y1);

// How alike two ink shapes are, 0 to 1: both cut to their ink's bounds, the
// second scaled onto the first, shared ink over ink in either (the Jaccard
// index). A "?" against a word scores low, the word against itself high.
double likeness(const Ink& a, const Ink& b);

struct Colour {
    double r = 0, g = 0, b = 0;
    int count = 0;  // pixels averaged
};

// The mean colour of the strongly coloured pixels (channels at least 90
// apart) of an RGBA area.
Colour colourful_mean(const std::vector<unsigned char>& rgba, int width, int x0, int y0, int x1, int y1);
// The same over the colour emoji font's own picture of one character.
Colour emoji_reference_colour(char32_t c);
// Distance between two colours, in 0..255 channel units.
double colour_distance(const Colour& a, const Colour& b);

}  // namespace tarnwick::test

namespace tarnwick::test {
// A PNG's pixels as RGBA rows; empty when it can't be read.
std::vector<unsigned char> read_rgba(const std::string& png, int& width, int& height);
}  // namespace tarnwick::test
