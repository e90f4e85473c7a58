#include "protocol/text_fold.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

TEST(TextFold, LowerCasesByUnicodeRules) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {"Alpha", "alpha"},         {"ÉCOLE", "école"},   {"ΟΔΟΣ", "οδος"},  // final sigma
        {"İstanbul", "i̇stanbul"},  // root locale: dotted capital I keeps its dot as a combining mark
        {"ǅ", "ǆ"},                 {"日本", "日本"},     {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lower(c.in), c.out) << c.in;
}

TEST(TextFold, TrimsAndTestsBlankByUnicodeWhiteSpace) {
    EXPECT_EQ(trim("  a b \t\n"), "a b");
    EXPECT_EQ(trim("\u00a0\u3000name\u2003"), "name");  // no-break, ideographic and em spaces
    EXPECT_EQ(trim("\u200bx"), "\u200bx");              // zero-width space is not white space
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \t\u00a0\u2028"));
    EXPECT_FALSE(is_blank(" . "));
    EXPECT_EQ(fold_query("  Grinning FACE "), "grinning face");
}

}  // namespace
}  // namespace tarnwick::protocol
