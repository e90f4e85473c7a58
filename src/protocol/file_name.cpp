/*
 * Rebuilds a file name one decoded UTF-8 character at a time, dropping bidirectional controls and
 * either replacing or dropping control characters. Both public functions share this loop and
 * differ only in one flag, so they agree on which characters are special.
 */
#include "protocol/file_name.hpp"

#include "base/utf8.hpp"

namespace tarnwick::protocol {
namespace {

std::string cleaned(std::string_view name, bool show_controls) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        utf8::Decoded d = utf8::decode_at(name, at);
        at += d.len;
        if (is_bidi_control(d.ch)) continue;
        if (is_control(d.ch)) {
            // "a", newline, "b" keeps a visible mark when shown, but becomes "ab" as a plain name.
            if (show_controls) out += utf8::replacement_bytes;
            continue;
        }
        utf8::append(out, d.ch);
    }
    return out;
}

}  // namespace

bool is_bidi_control(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

std::string shown_file_name(std::string_view name) { return cleaned(name, true); }

std::string plain_file_name(std::string_view name) { return cleaned(name, false); }

}  // namespace tarnwick::protocol
