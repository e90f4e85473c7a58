// The buffered value: order and repeats of members kept, integers kept
// exact, depth limit, byte-order mark, trailing characters, positions, and
// what a text costs.
#include "protocol/value.hpp"

#include <gtest/gtest.h>

#include "support/peak_memory.hpp"

#include <string>

namespace tarnwick::protocol {
namespace {

// Gives balanced empty arrays: nested(3) is "[[[]]]".
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Collects the range into a vector so that tests can check the count and then index. The document
// must stay alive while the collected members are used.
std::vector<Member> members_of(const Value& v) {
    std::vector<Member> out;
    for (Member m : v.members()) out.push_back(m);
    return out;
}

std::vector<Value> items_of(const Value& v) {
    std::vector<Value> out;
    for (Value i : v.items()) out.push_back(i);
    return out;
}

TEST(Value, KeepsMembersInOrderWithRepeats) {
    Result<Document> doc = parse_value(R"({"b":1,"a":[true,null],"b":"x","\u0074ype":-3})");
    ASSERT_TRUE(doc.ok()) << doc.error();
    const Value v = doc->root();
    const std::vector<Member> m = members_of(v);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(v.size(), 4u);
    EXPECT_EQ(m[0].key, "b");
    EXPECT_EQ(m[1].key, "a");
    EXPECT_EQ(m[2].key, "b");
    EXPECT_EQ(m[3].key, "type");  // escapes in keys resolved
    // A number without a minus sign is held as unsigned, so 1 and -3 are read through different
    // accessors.
    EXPECT_EQ(m[0].value.kind(), Value::Kind::unsigned_);
    EXPECT_EQ(m[2].value.text(), "x");
    EXPECT_EQ(m[3].value.integer(), -3);
    const std::vector<Value> items = items_of(m[1].value);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].boolean());
    EXPECT_TRUE(items[1].is_null());
}

TEST(Value, NestedValuesAreSkippedWholeAndHiddenOnesLeftOut) {
    Result<Document> doc = parse_value(R"([{"k":[1,[2,{"x":3}]],"j":{}},"s",[],4])");
    ASSERT_TRUE(doc.ok()) << doc.error();
    // Iteration yields direct children only. It must step over the whole first object, with its
    // nested arrays, to land on "s", which makes four items.
    const std::vector<Value> items = items_of(doc->root());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind(), Value::Kind::object);
    EXPECT_EQ(items[1].text(), "s");
    EXPECT_EQ(items[2].size(), 0u);
    EXPECT_EQ(items[3].unsigned_integer(), 4u);
    const std::vector<Member> m = members_of(items[0]);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].key, "j");
    EXPECT_EQ(to_json(m[0].value), nlohmann::json::parse(R"([1,[2,{"x":3}]])"));

    // Each call names a container and one of its direct children. Values taken earlier remain
    // usable after a hide, and the change shows through a fresh root: its size drops from 4 to 3,
    // and "k" disappears from the inner object.
    doc->hide(doc->root(), items[1]);
    doc->hide(items[0], m[0].value);
    EXPECT_EQ(doc->root().size(), 3u);
    EXPECT_EQ(to_json(doc->root()), nlohmann::json::parse(R"([{"j":{}},[],4])"));
}

TEST(Value, WhereATextBreaksOffIsKept) {
    // The text ends right after a colon. Unlike parse_value, parse_text gives back the error
    // together with what was read so far: each open container is marked incomplete, and "b" is
    // present with an unfinished value.
    ParsedText p = parse_text(R"({"a":[1,{"b":)");
    ASSERT_TRUE(p.error);
    const Value root = p.root();
    EXPECT_EQ(root.kind(), Value::Kind::object);
    EXPECT_FALSE(root.complete());
    const std::vector<Member> m = members_of(root);
    ASSERT_EQ(m.size(), 1u);
    const std::vector<Value> items = items_of(m[0].value);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[1].complete());
    const std::vector<Member> inner = members_of(items[1]);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].value.kind(), Value::Kind::unfinished);
    EXPECT_EQ(parse_text("").root().kind(), Value::Kind::unfinished);
}

TEST(Value, DepthLimitCountsTheOutermostLevel) {
    // 127 levels pass and the 128th fails, reported at the column of the bracket that opens it.
    // Objects count like arrays: one object around 126 arrays makes 127 levels, around 127 it
    // makes 128.
    EXPECT_TRUE(parse_value(nested(127)).ok());
    Result<Document> deep = parse_value(nested(128));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error(), "recursion limit exceeded at line 1 column 128");
    EXPECT_TRUE(parse_value(R"({"a":)" + nested(126) + "}").ok());
    EXPECT_FALSE(parse_value(R"({"a":)" + nested(127) + "}").ok());
    // Far deeper than the limit still fails cleanly (no recursion to the end).
    EXPECT_FALSE(parse_value(std::string(100000, '[')).ok());
}

TEST(Value, ATextCostsASmallMultipleOfItsSizeWhateverItHolds) {
    // The densest texts there are: a value every two bytes.
    auto repeated = [](const std::string& element, std::size_t bytes) {
        // The 2 leaves room for the next comma and the closing bracket, so the finished text stays
        // below the requested size.
        std::string out = "[" + element;
        while (out.size() + element.size() + 2 < bytes) out += "," + element;
        return out + "]";
    };
    for (const std::string element : {"0", "[]", "\"\"", "{\"\":0}"}) {
        SCOPED_TRACE(element);
        const std::string text = repeated(element, std::size_t{2} << 20);
        // Created after the text is built and before it is parsed, so that the growth compared
        // below is that of parsing.
        test::PeakMemory memory;
        ParsedText p = parse_text(text);
        EXPECT_FALSE(p.error) << *p.error;
        // With n elements of length e, the text has n * (e + 1) + 1 bytes: the commas and two
        // brackets add n + 1. For example, "[0,0,0]" has 7 bytes, and (7 - 1) / 2 is 3.
        EXPECT_EQ(p.root().size(), (text.size() - 1) / (element.size() + 1));
        // Freed memory sits in AddressSanitizer's quarantine and every block
        // carries red zones, so resident memory says nothing of the program.
#ifndef __SANITIZE_ADDRESS__
        EXPECT_LT(memory.growth(), 16 * text.size());
#else
        (void)memory;
#endif
    }
}

TEST(Value, RejectsMalformedText) {
    struct Case {
        std::string text;
        std::string error_start;
    };
    // Columns count from 1, so the "x" in "{} x" is at column 4. "01" is a trailing-character
    // error because 0 is already a complete number and the 1 is left over at column 2.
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
        Result<Document> v = parse_value(c.text);
        ASSERT_FALSE(v.ok()) << c.text;
        EXPECT_TRUE(v.error().starts_with(c.error_start)) << v.error();
        // The short "syntax error" prefixes do not cover the position, so its presence is checked
        // separately for every case.
        EXPECT_NE(v.error().find(" at line "), std::string::npos) << v.error();
    }
    EXPECT_TRUE(parse_value(" \t\r\n{} \n").ok());
}

TEST(Value, DescribesFoundValues) {
    // The temporary result lives until the end of the full expression, so the document still
    // exists while describe reads its root.
    EXPECT_EQ(describe(parse_value("null")->root()), "null");
    EXPECT_EQ(describe(parse_value("false")->root()), "boolean `false`");
    EXPECT_EQ(describe(parse_value("-7")->root()), "integer `-7`");
    EXPECT_EQ(describe(parse_value("7")->root()), "integer `7`");
    // The number keeps its spelling from the text; a round trip through a double would lose the
    // final zero.
    EXPECT_EQ(describe(parse_value("1.50")->root()), "floating point `1.50`");
    EXPECT_EQ(describe(parse_value(R"("a\"b\n")")->root()), R"(string "a\"b\n")");
    EXPECT_EQ(describe(parse_value("[]")->root()), "sequence");
    EXPECT_EQ(describe(parse_value("{}")->root()), "map");
}

TEST(Value, ConvertsToGenericJsonLastRepeatWins) {
    Result<Document> v = parse_value(R"({"z":[1,-2,2.5,"s",null,false],"a":{"k":1,"k":2}})");
    ASSERT_TRUE(v.ok());
    // The conversion drops what the buffered value keeps: of the two "k" members only the later
    // one, 2, survives. Member order plays no part in this comparison.
    nlohmann::json j = to_json(v->root());
    EXPECT_EQ(j, nlohmann::json::parse(R"({"a":{"k":2},"z":[1,-2,2.5,"s",null,false]})"));
}

}  // namespace
}  // namespace tarnwick::protocol
