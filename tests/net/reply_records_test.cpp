// The strict reply reader of the small reply records: defaults for missing
// keys, null only for optional fields, no key twice, numbers in range.
#include "net/reply_records.hpp"

#include <gtest/gtest.h>

namespace tarnwick::net {
namespace {

using protocol::read_text;

// Created is the exception: its id has no default, so the empty object that Summary accepts fails
// with an error naming the field.
TEST(ReplyRecords, MissingKeysTakeTheirDefaults) {
    auto summary = read_text<rest::Summary>("{}");
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->total, 0u);
    EXPECT_TRUE(summary->rooms.empty());
    EXPECT_TRUE(summary->dms.empty());

    // Only status is checked. The nested value under id and the null note must not make the read
    // fail.
    auto outcome = read_text<rest::Outcome>(R"({"status":"accepted","id":[1,{"x":null}],"note":null})");
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->status, "accepted");

    auto created = read_text<rest::Created>("{}");
    ASSERT_FALSE(created);
    // rfind with position 0 tests for a prefix, so whatever the reader adds after the field name
    // is left open.
    EXPECT_EQ(created.error().rfind("missing field `id`", 0), 0u) << created.error();
}

TEST(ReplyRecords, NullIsAbsentOnlyForOptionalFields) {
    auto avail = read_text<rest::Avail>(R"({"reason":null})");
    ASSERT_TRUE(avail) << avail.error();
    EXPECT_FALSE(avail->available);
    EXPECT_FALSE(avail->reason);
    // The read above succeeded without the available key and gave false, so absence is fine for a
    // plain flag while an explicit null is an error.
    EXPECT_FALSE(read_text<rest::Avail>(R"({"available":null})"));
    EXPECT_FALSE(read_text<signin::Avail>(R"({"available":null})"));
}

TEST(ReplyRecords, RejectsAKeyGivenTwiceAndNumbersOutOfRange) {
    struct Case {
        const char* text;
        const char* error_starts;
    };
    // 2147483648 is one past the largest i32, 2147483647. An empty array fails on its length and
    // not its type, unlike the bare 7.
    const Case cases[] = {
        {R"({"id":1,"id":2})", "duplicate field `id`"},
        {R"({"id":2147483648})", "invalid value: integer `2147483648`, expected i32"},
        {R"({"id":1.5})", "invalid type: floating point `1.5`, expected i32"},
        {R"({"id":"7"})", "invalid type: string \"7\", expected i32"},
        {"[]", "invalid length 0, expected struct Created"},
        {"7", "invalid type: integer `7`, expected struct Created"},
    };
    for (const auto& c : cases) {
        auto r = read_text<rest::Created>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().rfind(c.error_starts, 0), 0u) << c.text << " -> " << r.error();
    }
    EXPECT_FALSE(read_text<rest::Summary>(R"({"total":-1})"));
    // One bad element fails the whole reply: 4294967296 is 2^32, too large for the 32-bit room
    // ids.
    EXPECT_FALSE(read_text<rest::Summary>(R"({"rooms":[1,4294967296]})"));
    EXPECT_FALSE(read_text<rest::InviteResult>(R"({"joined":true,"joined":false})"));
}

// Only emailed is given, so joined must fall back to false without affecting its neighbour.
TEST(ReplyRecords, InviteResultReadsEachFlagOnItsOwn) {
    auto r = read_text<rest::InviteResult>(R"({"emailed":true})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->emailed);
    EXPECT_FALSE(r->joined);
}

}  // namespace
}  // namespace tarnwick::net
