// Pictures the program makes from its own drawings (icons at a pixel size,
// the tray's picture), kept between starts in the user's cache folder: a
// start that finds its first screen's pictures there needs no picture
// library to draw it. Each is found by a name and the bytes it was made
// from; a file that does not read back exactly as written is made again.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick::pixel_store {

// Straight-alpha RGBA rows, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// Where pictures are kept from now on; nothing is kept or found before, or
// after an empty path.
void use_folder(std::filesystem::path folder);

// Whether the folder holds any picture (this profile has started before).
bool holds_any();

// `name` is the program's own ("icon-send-32"): letters, digits, '-' and '_'.
std::optional<Pixels> find(std::string_view name, std::span<const unsigned char> source);

// Keeps the picture; a failure to write is logged and otherwise ignored.
void keep(std::string_view name, std::span<const unsigned char> source, const Pixels& pixels);

}  // namespace tarnwick::pixel_store
