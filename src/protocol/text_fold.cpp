// Unicode folding with ICU; see text_fold.hpp.
#include "protocol/text_fold.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace tarnwick::protocol {
namespace {

// Byte length of the White_Space run at the front (forward) of `text`.
std::size_t leading_space(std::string_view text) {
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, n, c);
        // U8_NEXT has already moved i past the character, so the saved start is the answer. It
        // yields a negative value for ill-formed bytes, which count as text and stop the run.
        if (c < 0 || !u_isUWhiteSpace(c)) return static_cast<std::size_t>(start);
    }
    return text.size();
}

// The same walk from the back: for "ab  " it passes the two spaces, meets 'b' with end at 2 and
// returns 4 - 2 = 2.
std::size_t trailing_space(std::string_view text) {
    auto i = static_cast<std::int32_t>(text.size());
    while (i > 0) {
        const std::int32_t end = i;
        UChar32 c = 0;
        U8_PREV(reinterpret_cast<const std::uint8_t*>(text.data()), 0, i, c);
        if (c < 0 || !u_isUWhiteSpace(c)) return text.size() - static_cast<std::size_t>(end);
    }
    return text.size();
}

}  // namespace

std::string lower(std::string_view text) {
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // For pure ASCII the root mapping only shifts A to Z, so the trip through UTF-16 is spared.
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // The full mapping can change the length: U+0130 becomes "i" plus a combining dot.
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Returns a view into the caller's bytes. An all-space text is already empty after the first step,
// and trailing_space then gives 0.
std::string_view trim(std::string_view text) {
    text.remove_prefix(leading_space(text));
    text.remove_suffix(trailing_space(text));
    return text;
}

bool is_blank(std::string_view text) { return leading_space(text) == text.size(); }

std::string fold_query(std::string_view text) { return lower(trim(text)); }

}  // namespace tarnwick::protocol
