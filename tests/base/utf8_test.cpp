// The one UTF-8 reader: what counts as well-formed, and how ill-formed input
// is repaired (one U+FFFD per maximal subpart).
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::utf8 {
namespace {

const std::string R = "\xEF\xBF\xBD";

struct Case {
    const char* what;
    std::string in;
    std::string repaired;  // also gives the count: one per scalar value
    std::u32string decoded;
};

const Case k_cases[] = {
    {"ASCII", "plain", "plain", U"plain"},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     U"\u00e9\u20ac\U0001F600"},
    {"the largest scalar value", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    {"a lone continuation byte", "\x80", R, U"\uFFFD"},
    {"a byte never in UTF-8", "a\xFF" "b", "a" + R + "b", U"a\uFFFDb"},
    {"cut at the end", "a\xC3", "a" + R, U"a\uFFFD"},
    {"a cut-off prefix counts once", "\xE2\x82", R, U"\uFFFD"},
    {"a cut-off four-byte prefix counts once", "\xF0\x9F\x98", R, U"\uFFFD"},
    {"the breaking byte starts anew", "\xF0\x9F\x98" "A", R + "A", U"\uFFFDA"},
    {"a prefix broken by a new lead", "\xE2\x82\xC3\xA9", R + "\xC3\xA9", U"\uFFFD\u00e9"},
    {"overlong two bytes: each byte", "\xC0\xAF", R + R, U"\uFFFD\uFFFD"},
    {"overlong three bytes: each byte", "\xE0\x80\x80", R + R + R, U"\uFFFD\uFFFD\uFFFD"},
    {"overlong four bytes: each byte", "\xF0\x8F\xBF\xBF", R + R + R + R, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"a surrogate: each byte", "\xED\xA0\x80", R + R + R, U"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF: each byte", "\xF4\x90\x80\x80", R + R + R + R, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"a lead past F4", "\xF5\x80\x80\x80", R + R + R + R, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
};

TEST(Utf8, RepairsEachMaximalIllFormedSubpartOnce) {
    for (const Case& c : k_cases) {
        EXPECT_EQ(repaired(c.in), c.repaired) << c.what;
        EXPECT_EQ(decode(c.in), c.decoded) << c.what;
        EXPECT_EQ(count(c.in), c.decoded.size()) << c.what;
        EXPECT_EQ(valid(c.in), c.in == c.repaired) << c.what;
        EXPECT_TRUE(valid(repaired(c.in))) << c.what;
    }
}

TEST(Utf8, DecodingStepsCoverEveryByteOnce) {
    // Byte lengths of the steps through a mixed text: the steps must tile it.
    const std::string text = "a\xE2\x82\xF0\x9F\x98\x80\xC0\xAF\xED\xA0\x80z";
    const std::size_t expected[] = {1, 2, 4, 1, 1, 1, 1, 1, 1};
    std::size_t at = 0, step = 0;
    while (at < text.size()) {
        const Decoded d = decode_at(text, at);
        ASSERT_LT(step, std::size(expected));
        EXPECT_EQ(d.len, expected[step]) << "step " << step;
        EXPECT_EQ(d.ok, d.ch != replacement) << "step " << step;
        at += d.len;
        ++step;
    }
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(step, std::size(expected));
}

TEST(Utf8, AppendEncodesScalarValuesAndReplacesTheRest) {
    std::string out;
    for (char32_t c : std::u32string(U"a\u00e9\u20ac\U0001F600\U0010FFFF")) append(out, c);
    EXPECT_EQ(out, "a\u00e9\u20ac\U0001F600\U0010FFFF");
    EXPECT_EQ(decode(out), U"a\u00e9\u20ac\U0001F600\U0010FFFF");
    const char32_t not_scalar[] = {0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF};
    for (char32_t c : not_scalar) {
        std::string one;
        append(one, c);
        EXPECT_EQ(one, R) << std::hex << static_cast<std::uint32_t>(c);
    }
}

}  // namespace
}  // namespace tarnwick::utf8
