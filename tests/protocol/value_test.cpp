// The buffered value: order and repeats of members kept, integers kept
// exact, depth limit, byte-order mark, trailing characters, positions.
#include "protocol/value.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::protocol {
namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(Value, KeepsMembersInOrderWithRepeats) {
    Result<Value> v = parse_value(R"({"b":1,"a":[true,null],"b":"x","\u0074ype":-3})");
    ASSERT_TRUE(v.ok()) << v.error();
    ASSERT_EQ(v->members.size(), 4u);
    EXPECT_EQ(v->members[0].key, "b");
    EXPECT_EQ(v->members[1].key, "a");
    EXPECT_EQ(v->members[2].key, "b");
    EXPECT_EQ(v->members[3].key, "type");  // escapes in keys resolved
    EXPECT_EQ(v->members[0].value.kind, Value::Kind::unsigned_);
    EXPECT_EQ(v->members[2].value.text, "x");
    EXPECT_EQ(v->members[3].value.integer, -3);
    EXPECT_EQ(v->members[1].value.items.size(), 2u);
}

TEST(Value, DepthLimitCountsTheOutermostLevel) {
    EXPECT_TRUE(parse_value(nested(127)).ok());
    Result<Value> deep = parse_value(nested(128));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error(), "recursion limit exceeded at line 1 column 128");
    EXPECT_TRUE(parse_value(R"({"a":)" + nested(126) + "}").ok());
    EXPECT_FALSE(parse_value(R"({"a":)" + nested(127) + "}").ok());
    // Far deeper than the limit still fails cleanly (no recursion to the end).
    EXPECT_FALSE(parse_value(std::string(100000, '[')).ok());
}

// An array of `n` values in all: the array and n - 1 elements of `element`.
std::string array_of_values(std::size_t n, const std::string& element) {
    std::string out = "[";
    for (std::size_t i = 1; i < n; ++i) {
        if (i > 1) out += ',';
        out += element;
    }
    return out + "]";
}

TEST(Value, AValueBudgetBoundsWhatOneTextCosts) {
    // Every kind of value counts, objects and their members' values alike.
    for (const std::string element : {"0", "null", "true", "\"s\"", "1.5", "[]", "{}", "-1"}) {
        SCOPED_TRACE(element);
        EXPECT_TRUE(parse_value(array_of_values(max_values, element)).ok());
        Result<Value> over = parse_value(array_of_values(max_values + 1, element));
        ASSERT_FALSE(over.ok());
        EXPECT_EQ(over.error().rfind("more than 131072 values at line 1 column ", 0), 0u) << over.error();
    }
    std::string members = "{";
    for (std::size_t i = 0; i < max_values; ++i) members += (i ? ",\"k\":" : "\"k\":") + std::string("0");
    EXPECT_FALSE(parse_value(members + "}").ok()) << "the object and its members' values";
    // What was read before the budget ran out is all that was built.
    ParsedText partial = parse_text(array_of_values(4 * max_values, "0"));
    ASSERT_TRUE(partial.error);
    EXPECT_EQ(partial.root.items.size(), max_values - 1);
}

TEST(Value, RejectsMalformedText) {
    struct Case {
        std::string text;
        std::string error_start;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF{}", "expected value, found a byte-order mark at line 1 column 1"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"5 5", "trailing characters at line 1 column 3"},
        {"{\"a\":}", "syntax error"},
        {"{\"a\":1,}", "syntax error"},
        {"[1 2]", "syntax error"},
        {"{\"a\":\"\xC3\x28\"}", "syntax error"},      // broken UTF-8
        {R"({"a":"\ud800"})", "syntax error"},        // lone surrogate
        {"{\"a\":\"tab\there\"}", "syntax error"},     // raw control character
        {"// c\n{}", "syntax error"},
        {"", "syntax error"},
        {"01", "trailing characters at line 1 column 2"},
    };
    for (const Case& c : cases) {
        Result<Value> v = parse_value(c.text);
        ASSERT_FALSE(v.ok()) << c.text;
        EXPECT_TRUE(v.error().starts_with(c.error_start)) << v.error();
        EXPECT_NE(v.error().find(" at line "), std::string::npos) << v.error();
    }
    EXPECT_TRUE(parse_value(" \t\r\n{} \n").ok());
}

TEST(Value, DescribesFoundValues) {
    EXPECT_EQ(describe(*parse_value("null")), "null");
    EXPECT_EQ(describe(*parse_value("false")), "boolean `false`");
    EXPECT_EQ(describe(*parse_value("-7")), "integer `-7`");
    EXPECT_EQ(describe(*parse_value("7")), "integer `7`");
    EXPECT_EQ(describe(*parse_value("1.50")), "floating point `1.50`");
    EXPECT_EQ(describe(*parse_value(R"("a\"b\n")")), R"(string "a\"b\n")");
    EXPECT_EQ(describe(*parse_value("[]")), "sequence");
    EXPECT_EQ(describe(*parse_value("{}")), "map");
}

TEST(Value, ConvertsToGenericJsonLastRepeatWins) {
    Result<Value> v = parse_value(R"({"z":[1,-2,2.5,"s",null,false],"a":{"k":1,"k":2}})");
    ASSERT_TRUE(v.ok());
    nlohmann::json j = to_json(*v);
    EXPECT_EQ(j, nlohmann::json::parse(R"({"a":{"k":2},"z":[1,-2,2.5,"s",null,false]})"));
}

}  // namespace
}  // namespace tarnwick::protocol
