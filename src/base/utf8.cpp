/*
 * Reads and writes UTF-8 one scalar value at a time. decode_at() alone decides what is well-formed
 * and how many bytes a step takes; checking, repairing, decoding and counting all walk the text
 * through it, so they agree on where each step ends. In the other direction, encode() relies on
 * append() for each character.
 */
#include "base/utf8.hpp"

namespace tarnwick::utf8 {
namespace {

// Calls f(step, its bytes) for each step through `s`, in order.
template <class F>
void each(std::string_view s, F&& f) {
    // Ends because each step takes at least one byte.
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = decode_at(s, i);
        f(d, s.substr(i, d.len));
        i += d.len;
    }
}

}  // namespace

Decoded decode_at(std::string_view s, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t len = 0;
    char32_t ch = 0;
    // The second byte's range narrows for the lead bytes that would otherwise
    // start an overlong form, a surrogate or a value above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out: they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, ch = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, ch = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, ch = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // A byte that cannot lead gives the defaults: U+FFFD, one byte taken, not ok.
        return {};
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (at + k >= s.size()) return {replacement, k, false};
        const auto b = static_cast<unsigned char>(s[at + k]);
        // The breaking byte is not counted in k, so E2 82 41 gives one replacement of length 2 and
        // the next step reads 41 as "A".
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return {replacement, k, false};
        // Six bits join per byte: E2 82 AC goes from 2 to 0x82 to 0x20AC, the euro sign.
        ch = (ch << 6) | (b & 0x3F);
    }
    return {ch, len, true};
}

bool valid(std::string_view s) {
    bool ok = true;
    each(s, [&](const Decoded& d, std::string_view) { ok = ok && d.ok; });
    return ok;
}

std::string repaired(std::string_view s) {
    std::string out;
    // Only a first guess: a single bad byte grows to three.
    out.reserve(s.size());
    each(s, [&](const Decoded& d, std::string_view bytes) { out.append(d.ok ? bytes : replacement_bytes); });
    return out;
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    // Enough for any input, since each character takes at least one byte.
    out.reserve(s.size());
    each(s, [&](const Decoded& d, std::string_view) { out.push_back(d.ch); });
    return out;
}

std::size_t count(std::string_view s) {
    std::size_t n = 0;
    each(s, [&](const Decoded&, std::string_view) { ++n; });
    return n;
}

void append(std::string& out, char32_t c) {
    // Replaced before the length is chosen, so U+FFFD takes the three-byte branch.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: the top bits 3 go here, the low six, 0x29, below.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) append(out, c);
    return out;
}

}  // namespace tarnwick::utf8
