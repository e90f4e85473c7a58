// Right-to-left text in labels and bubbles: the embedding level of every
// character of a paragraph (FriBidi), Arabic letters turned into their
// joined forms and mirrored brackets, and the visual order of a row of
// laid-out glyphs. FriBidi is opened the first time a text holds a
// right-to-left character; without it text keeps its logical order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::theme::bidi {

// Whether `chars` holds anything that reads right to left (a letter of a
// right-to-left script or a mark that starts such a run).
bool needs(std::u32string_view chars);

struct Paragraph {
    std::u32string shaped;              // same length: joined Arabic forms, mirrored brackets
    std::vector<std::uint8_t> levels;   // even: left to right, odd: right to left
    std::uint8_t base = 0;              // the paragraph's own level
};

// One paragraph (no line break inside), its direction taken from its first
// strong character. Nothing when FriBidi cannot be opened.
std::optional<Paragraph> analyse(std::u32string_view chars);

// The visual order of one row's units from their levels (UAX #9 rule L2):
// from the highest level down to the lowest odd one, every run at that level
// or above is reversed. Answers indices into `levels`, left to right.
std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels);

}  // namespace tarnwick::theme::bidi
