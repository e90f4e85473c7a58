/*
 * Checks the text shown in a notification: at most 140 Unicode scalar values, with a fixed phrase
 * for blank text and a replacement character for broken UTF-8.
 */
#include "notify/body.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::notify {
namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(NotifyBody, CutTable) {
    const std::string grin = "\xF0\x9F\x98\x80";                                        // one scalar value
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";            // man, ZWJ, woman
    struct Case {
        const char* what;
        std::string in, out;
    };
    // The limit counts scalar values, neither bytes nor visible characters: "x" and 46 families
    // make 1 + 46 * 3 = 139, so the 140th is the man of the 47th family and the rest of that
    // family is lost. Text behind 140 blanks does not count, since the part that would be shown is
    // blank.
    const Case cases[] = {
        {"short text untouched", "hello", "hello"},
        {"untrimmed", "  hi  ", "  hi  "},
        {"141 characters", repeat("a", 141), repeat("a", 140)},
        {"140 characters", repeat("b", 140), repeat("b", 140)},
        {"emoji cut at the 140th scalar", repeat(grin, 141), repeat(grin, 140)},
        {"sequence of scalars may be split", "x" + repeat(family, 47), "x" + repeat(family, 46) + "\xF0\x9F\x91\xA8"},
        {"empty", "", "Sent an attachment"},
        {"blanks only", " \t\n ", "Sent an attachment"},
        {"unicode blanks only", "\xE2\x80\x83\xC2\xA0", "Sent an attachment"},
        {"text after 140 blanks", repeat(" ", 140) + "text", "Sent an attachment"},
        {"invalid UTF-8 repaired", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(cut_body(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace tarnwick::notify
