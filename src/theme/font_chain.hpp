// The faces behind Inter, tried in order for a character Inter lacks: the
// symbol fallback (DejaVu Sans), Debian's Noto faces for Hebrew, Arabic and
// the CJK scripts, Noto Sans and DejaVu Sans for everything else, and last
// whatever installed font Fontconfig names for the character. A face's file
// is mapped (never read whole) the first time a character of its blocks is
// looked up, and only its character map is read then; Fontconfig is opened
// only for a character no listed face has. Main thread only.
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tarnwick::theme::chain {

struct Face {
    std::string path;
    int index = 0;                          // face in a collection (.ttc)
    std::span<const unsigned char> bytes;   // mapped; empty when the file is missing
    // The pixel size to bake this face at for one pixel of Inter's size, so
    // that both have the same em (the atlas sizes a face by its ascent plus
    // descent, which differ from face to face).
    float size_scale = 1;
};

// The chain face that has `c` (its index for face()), or nothing when no
// installed font has it. Looks each face's map up at most once per character.
std::optional<std::size_t> face_for(char32_t c);

// Whether Inter (the embedded face) has `c`.
bool inter_has(char32_t c);

const Face& face(std::size_t index);
std::size_t face_count();

// A face's file path for tests and logs.
std::string describe(std::size_t index);

namespace test {
// Turns the last resort (Fontconfig) off or on again; tests of the listed
// faces must not depend on what else is installed.
void use_fontconfig(bool on);
// How many chain faces have had their files mapped so far.
std::size_t mapped_faces();
}  // namespace test

}  // namespace tarnwick::theme::chain
