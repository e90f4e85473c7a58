// UTF-8 as Unicode defines it: no overlong forms, no surrogates (U+D800 to
// U+DFFF), nothing above U+10FFFF. Every reader of text in the program
// decodes and checks through here.
//
// Ill-formed bytes are never an error here. Where text is repaired, each
// maximal subpart of an ill-formed subsequence becomes one U+FFFD (Unicode's
// "substitution of maximal subparts"): the longest run that starts like a
// well-formed sequence and could still have been continued. So "\xE2\x82"
// (a cut-off euro sign) is one U+FFFD, "\xC0\xAF" (overlong) two, and the
// byte that breaks a sequence is read again as the start of the next one.
// Callers whose format needs another rule (refusing the whole text) use
// valid() and say so.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick::utf8 {

inline constexpr char32_t replacement = 0xFFFD;
inline constexpr std::string_view replacement_bytes = "\xEF\xBF\xBD";

struct Decoded {
    char32_t ch = replacement;
    std::size_t len = 1;  // bytes taken, at least 1
    bool ok = false;      // false: ch is U+FFFD for the maximal subpart of len bytes
};

// The scalar value starting at byte `at` (< s.size()).
Decoded decode_at(std::string_view s, std::size_t at);

// Whether all of `s` is well-formed.
bool valid(std::string_view s);

// `s` with each maximal ill-formed subpart replaced by U+FFFD.
std::string repaired(std::string_view s);

// The scalar values of `s`, repaired as above.
std::u32string decode(std::string_view s);

// Scalar values in `s`, each replacement counting one.
std::size_t count(std::string_view s);

// Appends `c` encoded; a surrogate or a value above U+10FFFF appends U+FFFD.
void append(std::string& out, char32_t c);

// `chars` encoded, each as `append` does.
std::string encode(std::u32string_view chars);

}  // namespace tarnwick::utf8
