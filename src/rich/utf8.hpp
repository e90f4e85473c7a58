// Reading UTF-8 one scalar value at a time while keeping byte offsets, so
// segments can hand back the exact bytes of the message. A malformed byte
// reads as U+FFFD one byte long; nothing is ever thrown.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick::rich {

struct Decoded {
    char32_t ch = 0;
    std::size_t len = 1;  // bytes taken, at least 1
};

// The scalar value starting at byte `at` (< s.size()).
Decoded decode_at(std::string_view s, std::size_t at);

// Scalar values in `s` (malformed bytes count one each).
std::size_t char_count(std::string_view s);

}  // namespace tarnwick::rich
