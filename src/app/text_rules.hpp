// The small text rules the actions and the event handler share: trimming,
// user-name normalising, the trimmed base URL and counting characters.
// Pure; never fail.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/text_fold.hpp"

namespace tarnwick::app {

inline std::string trimmed(std::string_view text) { return std::string(protocol::trim(text)); }

inline std::string without_leading_at(std::string_view text) {
    while (!text.empty() && text.front() == '@') text.remove_prefix(1);
    return std::string(text);
}

// Trimmed once, then every leading "@" removed: "@ ada" keeps its blank.
inline std::string normalised_username(std::string_view text) { return without_leading_at(protocol::trim(text)); }

inline std::string unicode_lower(std::string_view text) { return protocol::lower(text); }

// The base URL without its trailing "/" characters.
inline std::string trimmed_base_url(std::string_view url) {
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    return std::string(url);
}

// Characters as Unicode scalar values: every byte that does not continue a
// UTF-8 sequence starts one.
inline std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace tarnwick::app
