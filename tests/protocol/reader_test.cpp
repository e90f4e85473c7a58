// The shared reading rules: presence, duplicates, unknown keys, integer
// widths, the array form, error texts and positions, and the agreement of
// the text and buffered readers.
#include "protocol/chat_entries.hpp"
#include "protocol/reader.hpp"
#include "read_both.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick::protocol {

// A record of every integer width, made for these tests the way any record is.
struct Widths {
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    bool operator==(const Widths&) const = default;
};

// Gives the reader the record's name for error texts and its fields in declaration order. The
// returned reference needs spec to be static. Every field is defaulted, so a case can give one
// width and leave the others at 0.
const RecordSpec<Widths>& record_spec(Tag<Widths>) {
    static constexpr Field<Widths> fields[] = {
        defaulted_field<&Widths::i32>("i32"),
        defaulted_field<&Widths::u32>("u32"),
        defaulted_field<&Widths::i64>("i64"),
        defaulted_field<&Widths::u64>("u64"),
    };
    static constexpr RecordSpec<Widths> spec{"struct Widths", fields};
    return spec;
}

namespace {

using testing::read_both;

const std::string base = R"("sender_id":"db-1","sender_name":"Ann","message":"hi")";
// extra holds members without braces; the comma is added only when there are some, because JSON
// allows no trailing comma. Repeating a key of base makes a duplicate on purpose.
std::string entry(const std::string& extra) { return "{" + base + (extra.empty() ? "" : "," + extra) + "}"; }

struct Case {
    std::string json;
    std::string error;  // empty: reads
};

// An optional field takes null like absence. A defaulted one may be absent but rejects null,
// naming the type it wanted, and a required one rejects both with different texts. An error inside
// reply_to comes out as the nested record's own, with no path in front.
TEST(Reader, PresenceMatrix) {
    // required sender_id, optional reply_to / task_list_id, defaulted msg_type / files / edited
    const Case cases[] = {
        {entry(""), ""},
        {R"({"sender_name":"Ann","message":"hi"})", "missing field `sender_id`"},
        {R"({"sender_id":null,"sender_name":"Ann","message":"hi"})", "invalid type: null, expected a string"},
        {entry(R"("reply_to":null)"), ""},
        {entry(R"("task_list_id":null)"), ""},
        {entry(R"("reply_to":{"id":"m1","sender_name":"Bo","excerpt":"x"})"), ""},
        {entry(R"("msg_type":null)"), "invalid type: null, expected a string"},
        {entry(R"("files":null)"), "invalid type: null, expected a sequence"},
        {entry(R"("reactions":null)"), "invalid type: null, expected a sequence"},
        {entry(R"("edited":null)"), "invalid type: null, expected a boolean"},
        {entry(R"("sender_role":null)"), "invalid type: null, expected a string"},
        {entry(R"("edited":"true")"), "invalid type: string \"true\", expected a boolean"},
        {entry(R"("files":{})"), "invalid type: map, expected a sequence"},
        {entry(R"("reply_to":"m1")"), "invalid type: string \"m1\", expected struct ReplyRef"},
        {entry(R"("reply_to":{"id":"m1","sender_name":"Bo"})"), "missing field `excerpt`"},
    };
    for (const Case& c : cases) {
        auto out = read_both<ChatEntry>(c.json);
        EXPECT_EQ(out.error, c.error) << c.json;
        // A value must be there exactly when no error is expected, so a half-read record cannot
        // pass.
        EXPECT_EQ(out.value.has_value(), c.error.empty()) << c.json;
    }
}

TEST(Reader, AbsentAndNullGiveNoneOrDefault) {
    auto absent = read_both<ChatEntry>(entry(""));
    ASSERT_TRUE(absent.value);
    // Only the required fields are set, so comparing whole records also pins the defaults. The
    // null case below is held to the same object: null must equal absence.
    ChatEntry expected;
    expected.sender_id = "db-1";
    expected.sender_name = "Ann";
    expected.message = "hi";
    EXPECT_EQ(*absent.value, expected);

    auto nulls = read_both<ChatEntry>(entry(R"("reply_to":null,"task_list_id":null)"));
    ASSERT_TRUE(nulls.value);
    EXPECT_EQ(*nulls.value, expected);

    auto given = read_both<ChatEntry>(entry(
        R"("id":"m9","edited":true,"msg_type":"tasks","task_list_id":4,"files":[{"id":1,"filename":"a.png","mime":"image/png","size":10}],"reactions":[{"emoji":"x","user_ids":["db-2"]}])"));
    ASSERT_TRUE(given.value);
    EXPECT_EQ(given.value->id, "m9");
    EXPECT_TRUE(given.value->edited);
    EXPECT_EQ(given.value->task_list_id, 4);
    // Stops the test before files[0] on an empty list, because operator[] does no bounds check.
    ASSERT_EQ(given.value->files.size(), 1u);
    EXPECT_EQ(given.value->files[0].filename, "a.png");
    EXPECT_EQ(given.value->reactions.at(0).user_ids, std::vector<std::string>{"db-2"});
}

// The declaration order decides which missing field is named, not the text: the third row gives
// message before sender_id and is told about sender_name. Keys match by exact case, so Sender_id
// is skipped as unknown and sender_id stays missing.
TEST(Reader, MissingFieldNamesTheFirstInDeclarationOrder) {
    const Case cases[] = {
        {"{}", "missing field `sender_id`"},
        {R"({"sender_id":"a"})", "missing field `sender_name`"},
        {R"({"message":"m","sender_id":"a"})", "missing field `sender_name`"},
        {R"({"Sender_id":"a","sender_name":"b","message":"c"})", "missing field `sender_id`"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<ChatEntry>(c.json).error, c.error) << c.json;

    const Case pm[] = {
        {"{}", "missing field `id`"},
        {R"({"sender_id":"a","sender_name":"b","message":"c"})", "missing field `id`"},
        {R"({"id":"1","sender_id":"a","sender_name":"b","message":"c"})", "missing field `ts`"},
        {R"({"id":"1","ts":"t","sender_id":"a","sender_name":"b","message":"c"})", "missing field `recipient_id`"},
    };
    for (const Case& c : pm) EXPECT_EQ(read_both<PmEntry>(c.json).error, c.error) << c.json;
}

// A repeat is caught at the key, so the second value plays no part: the second id is 5, yet the
// error is not about its type. Null counts as given, so presence must be tracked apart from the
// value; reply_to is still empty after its first null.
TEST(Reader, DuplicateKeysFailBeforeTheValueIsRead) {
    const Case cases[] = {
        {entry(R"("message":"hi")"), "duplicate field `message`"},
        {entry(R"("reply_to":null,"reply_to":null)"), "duplicate field `reply_to`"},
        {entry(R"("id":"a","id":5)"), "duplicate field `id`"},  // not a type error
        {entry(R"("x":1,"x":{"y":[]})"), ""},                   // unknown keys may repeat
        {entry(R"("x":{"a":[1,{"b":null}]},"y":[],"z":null)"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<ChatEntry>(c.json).error, c.error) << c.json;
}

// A whole number outside the field but within i64 or u64 is an invalid value; one beyond both is
// called floating point. So 9223372036854775808 is an integer too large for i64, since u64 holds
// it, while -9223372036854775809 fits neither. A fraction or exponent makes a number floating
// point even when its value is whole, as in 2.0 and 1e3, and the error quotes it as written.
TEST(Reader, IntegerBoundsForEachWidth) {
    const Case cases[] = {
        {R"({"i32":2147483647})", ""},
        {R"({"i32":-2147483648})", ""},
        {R"({"i32":2147483648})", "invalid value: integer `2147483648`, expected i32"},
        {R"({"i32":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
        {R"({"u32":4294967295})", ""},
        {R"({"u32":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"u32":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"u32":-0})", ""},
        {R"({"i64":9223372036854775807})", ""},
        {R"({"i64":-9223372036854775808})", ""},
        {R"({"i64":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"i64":-9223372036854775809})", "invalid type: floating point `-9223372036854775809`, expected i64"},
        {R"({"u64":18446744073709551615})", ""},
        {R"({"u64":18446744073709551616})", "invalid type: floating point `18446744073709551616`, expected u64"},
        {R"({"u64":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"i32":1.5})", "invalid type: floating point `1.5`, expected i32"},
        {R"({"i32":2.0})", "invalid type: floating point `2.0`, expected i32"},
        {R"({"i32":1e3})", "invalid type: floating point `1e3`, expected i32"},
        {R"({"i64":"5"})", "invalid type: string \"5\", expected i64"},
        {R"({"u64":true})", "invalid type: boolean `true`, expected u64"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<Widths>(c.json).error, c.error) << c.json;

    // Acceptance alone would not show a changed value: passed through a double,
    // 18446744073709551615 would become 18446744073709551616. So the stored numbers are compared
    // too.
    auto extremes = read_both<Widths>(R"({"i32":-2147483648,"u32":4294967295,"i64":-9223372036854775808,"u64":18446744073709551615})");
    ASSERT_TRUE(extremes.value);
    EXPECT_EQ(extremes.value->i32, INT32_MIN);
    EXPECT_EQ(extremes.value->u32, UINT32_MAX);
    EXPECT_EQ(extremes.value->i64, INT64_MIN);
    EXPECT_EQ(extremes.value->u64, UINT64_MAX);
}

// Elements fill the fields in declaration order, and a tail without required fields may be left
// out. Otherwise the reported length is the index of the first required field without an element,
// which can exceed the number given: the empty array passes over the defaulted id and ts and stops
// at sender_id, index 2. Surplus elements get a different text.
TEST(Reader, ArrayForm) {
    const Case cases[] = {
        {R"(["1","t","db-1","Ann","user","hi"])", ""},
        {R"(["1","t"])", "invalid length 2, expected struct ChatEntry with 13 elements"},
        {R"([])", "invalid length 2, expected struct ChatEntry with 13 elements"},  // id and ts passed over
        {R"(["1","t","db-1","Ann","user"])", "invalid length 5, expected struct ChatEntry with 13 elements"},
        {R"(["1","t","db-1","Ann","","hi","",[],null,[],false,false,null,0])",
         "invalid length 14, expected 13 elements in sequence"},
        {R"(["1","t","db-1","Ann","","hi",null])", "invalid type: null, expected a string"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<ChatEntry>(c.json).error, c.error) << c.json;

    // With all 13 positions filled, a slip by one would show: edited is true at index 10, its
    // neighbour at 11 is false, and 7 stands last.
    auto full = read_both<ChatEntry>(R"(["1","t","db-1","Ann","","hi","tasks",[],null,[],true,false,7])");
    ASSERT_TRUE(full.value);
    EXPECT_EQ(full.value->task_list_id, 7);
    EXPECT_TRUE(full.value->edited);

    EXPECT_EQ(read_both<PmEntry>(R"(["1","t","a","b","c","d"])").error,
              "invalid length 6, expected struct PmEntry with 13 elements");
}

TEST(Reader, NotAnObjectOrArrayNamesTheRecord) {
    const Case cases[] = {
        {R"("x")", "invalid type: string \"x\", expected struct ChatEntry"},
        {"5", "invalid type: integer `5`, expected struct ChatEntry"},
        {"true", "invalid type: boolean `true`, expected struct ChatEntry"},
        {"null", "invalid type: null, expected struct ChatEntry"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<ChatEntry>(c.json).error, c.error) << c.json;
}

// One bad element costs the whole list, including the good entries before it. A lone object is not
// taken as a list of one.
TEST(Reader, ListsFailAsAWhole) {
    auto two = read_both<std::vector<ChatEntry>>("[" + entry("") + "," + entry(R"("id":"b")") + "]");
    ASSERT_TRUE(two.value);
    EXPECT_EQ(two.value->size(), 2u);
    EXPECT_EQ(two.value->at(1).id, "b");

    auto none = read_both<std::vector<ChatEntry>>("[]");
    ASSERT_TRUE(none.value);
    EXPECT_TRUE(none.value->empty());

    EXPECT_EQ(read_both<std::vector<ChatEntry>>("[" + entry("") + R"(,{"sender_id":"a","sender_name":"b"}])").error,
              "missing field `message`");
    EXPECT_EQ(read_both<std::vector<ChatEntry>>(entry("")).error, "invalid type: map, expected a sequence");
}

TEST(Reader, TextErrorsCarryThePositionWhereReadingStopped) {
    const Case cases[] = {
        {R"({"sender_id":5})", "invalid type: integer `5`, expected a string at line 1 column 14"},
        {"{\n  \"sender_id\": \"a\",\n  \"edited\": 1\n}", "invalid type: integer `1`, expected a boolean at line 3 column 13"},
        {"{\"sender_id\":\"a\"\n}", "missing field `sender_name` at line 2 column 1"},
        {entry("") + " x", "trailing characters at line 1 column 57"},
        {R"({"sender_id":"a",})", "at line 1 column 18"},
        {"", "at line 1 column 0"},
    };
    for (const Case& c : cases) {
        Result<ChatEntry> r = read_text<ChatEntry>(c.json);
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_TRUE(r.error().ends_with(c.error)) << r.error();
    }
    EXPECT_TRUE(read_text<ChatEntry>(entry("") + " \n\t\r").ok());
}

// This needs the rules to be checked while the text is being parsed; a full parse beforehand would
// meet the break first. In the second row column 24 is the closing quote of the repeated key,
// ahead of its colon.
TEST(Reader, TheFirstErrorInTheTextWins) {
    // A rule broken before the text breaks off is reported, not the break.
    const Case cases[] = {
        {R"({"sender_id":5,"x":)", "invalid type: integer `5`, expected a string at line 1 column 14"},
        {R"({"message":"a","message":)", "duplicate field `message` at line 1 column 24"},
        {R"([{"sender_id":"a","sender_name":"b","message":"c"},{"sender_id":7)",
         "invalid type: integer `7`, expected a string at line 1 column 65"},
    };
    for (const Case& c : cases) {
        Result<std::vector<ChatEntry>> r = read_text<std::vector<ChatEntry>>(c.json);
        Result<ChatEntry> one = read_text<ChatEntry>(c.json);
        // The first character picks the target: a row opening with [ is a list. Both reads run,
        // but only the matching one supplies the error.
        const std::string& got = c.json.front() == '[' ? r.error() : one.error();
        EXPECT_EQ(got, c.error) << c.json;
    }
    // Broken before any rule is broken: the text's own error.
    for (std::string json : {R"({"sender_id":"a","sender_name":"b")", R"({"sender_id":"a","x":[1,2)",
                             R"({"sender_id":"a","sender_name":"b","message":"c","files":[)"}) {
        Result<ChatEntry> r = read_text<ChatEntry>(json);
        ASSERT_FALSE(r.ok());
        // Fields not yet seen when the text ends must not be called missing, since they could
        // still have followed.
        EXPECT_EQ(r.error().find("missing field"), std::string::npos) << r.error();
        EXPECT_EQ(r.error().find("invalid length"), std::string::npos) << r.error();
    }
}

}  // namespace
}  // namespace tarnwick::protocol
