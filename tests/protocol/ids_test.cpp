// numeric_id, username_shape_ok and the line-id rules.
#include "protocol/ids.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick::protocol {
namespace {

TEST(NumericId, ReadsOnlyThePrefixAndASignedDecimal) {
    struct Case {
        std::string id;
        std::optional<std::int32_t> want;
    };
    // After the prefix, which must match in case, comes at most one sign and then at least one
    // ASCII digit up to the end. Leading zeros do not count towards the range, so the long "…012"
    // gives 12, but the value must fit a signed 32-bit integer.
    const Case cases[] = {
        {"db-42", 42},
        {"db-007", 7},
        {"db-+5", 5},
        {"db--5", -5},
        {"db-2147483647", 2147483647},
        {"db--2147483648", INT32_MIN},
        {"db-00000000000000000000000000012", 12},
        {"db-2147483648", std::nullopt},
        {"db--2147483649", std::nullopt},
        {"db-99999999999999999999999", std::nullopt},
        {"db-", std::nullopt},
        {"db-+", std::nullopt},
        {"db--", std::nullopt},
        {"db-+-5", std::nullopt},
        {"db-4x", std::nullopt},
        {"db- 4", std::nullopt},
        {"db-4 ", std::nullopt},
        {"db-4.0", std::nullopt},
        {"db-\xd9\xa4", std::nullopt},  // an Arabic-Indic digit
        {"DB-42", std::nullopt},
        {"db4", std::nullopt},
        {"42", std::nullopt},
        {"", std::nullopt},
        {"d", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(numeric_id(c.id), c.want) << c.id;
}

TEST(UsernameShape, AsciiLettersDigitsDotsUnderscoresThreeToTwentyFour) {
    struct Case {
        std::string name;
        bool ok;
    };
    // Both length limits are inclusive, and no letter is required, so three dots pass.
    const Case cases[] = {
        {"ann", true},
        {"A.b_9", true},
        {"___", true},
        {"...", true},
        {std::string(24, 'x'), true},
        {"an", false},
        {"", false},
        {std::string(25, 'x'), false},
        {"ann-b", false},
        {"ann b", false},
        {" ann", false},
        {"jos\xc3\xa9", false},  // accented letter
        {"@ann", false},
    };
    for (const Case& c : cases) EXPECT_EQ(username_shape_ok(c.name), c.ok) << c.name;
}

TEST(LineIds, AnEmptyIdNamesNoLine) {
    EXPECT_TRUE(same_line_id("m1", "m1"));
    EXPECT_FALSE(same_line_id("m1", "m2"));
    // Two lines that both lack an id must not be taken for the same line.
    EXPECT_FALSE(same_line_id("", ""));

    struct Line {
        std::string id;
    };
    // Returns a view into the line's own string, so the line has to outlive it. Returning a copy
    // would leave the view dangling.
    auto id_of = [](const Line& l) { return std::string_view(l.id); };
    std::vector<Line> lines{{""}, {""}, {"m3"}, {"m4"}};
    // The anchor is the first line that has an id, so the two empty ones are passed over and "m3"
    // is found.
    const Line* anchor = paging_anchor(lines, id_of);
    // Fatal, because the next check dereferences the pointer.
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->id, "m3");
    std::vector<Line> none{{""}};
    EXPECT_EQ(paging_anchor(none, id_of), nullptr);
}

}  // namespace
}  // namespace tarnwick::protocol
