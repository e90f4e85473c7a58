// Conversation summaries, unread notices and the emoji catalogue.
#include "protocol/conversation_records.hpp"
#include "protocol/emoji_records.hpp"
#include "read_both.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

using testing::read_both;

// One JSON text and the error expected from both readers, without the position that the text
// reader adds.
struct Case {
    std::string json;
    std::string error;  // empty: reads
};

TEST(UnreadPmItem, CountRequiredAsU32TextsDefaulted) {
    // Leaves the object open, so that a case can append the members it is about and close it.
    const std::string head = R"({"sender_id":"db-4","sender_name":"Ann",)";
    // A default stands in for an absent member, not for null, and 2.0 is refused although it is a
    // whole number. Records can also be arrays read by position: four elements suffice because the
    // last two have defaults, while three stop short of the required count.
    const Case cases[] = {
        {head + R"("unread_count":4294967295})", ""},
        {head + R"("unread_count":-1})", "invalid value: integer `-1`, expected u32"},
        {head + R"("unread_count":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {head + R"("unread_count":2.0})", "invalid type: floating point `2.0`, expected u32"},
        {head + R"("last_ts":"2025-01-01T00:00:00Z"})", "missing field `unread_count`"},
        {head + R"("unread_count":1,"last_message":null})", "invalid type: null, expected a string"},
        {R"(["db-4","Ann",""])", "invalid length 3, expected struct UnreadPmItem with 6 elements"},
        {R"(["db-4","Ann","",2])", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<UnreadPmItem>(c.json).error, c.error) << c.json;
    auto bare = read_both<UnreadPmItem>(head + R"("unread_count":2})");
    ASSERT_TRUE(bare.value);
    EXPECT_EQ(*bare.value, (UnreadPmItem{"db-4", "Ann", "", 2, "", ""}));
}

TEST(ConversationSummary, CountDefaultedPhotoOptional) {
    // The count may be absent but must still be valid when given. A null role is refused, whereas
    // the photo, being optional, accepts null in the read below.
    const Case cases[] = {
        {R"({"peer_id":"db-1","peer_name":"Bo","unread_count":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"peer_id":"db-1","peer_name":"Bo","peer_role":null})", "invalid type: null, expected a string"},
        {R"({"peer_id":"db-1"})", "missing field `peer_name`"},
        {R"({"peer_name":"Bo","peer_id":"db-1","peer_id":"db-2"})", "duplicate field `peer_id`"},
        {R"(["db-1"])", "invalid length 1, expected struct ConversationSummary with 7 elements"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<ConversationSummary>(c.json).error, c.error) << c.json;
    // The unknown member "x" is skipped along with its array value, and the fields not mentioned
    // take their defaults.
    auto s = read_both<ConversationSummary>(R"({"peer_id":"db-1","peer_name":"Bo","peer_photo":null,"x":[1]})");
    ASSERT_TRUE(s.value);
    EXPECT_EQ(*s.value, (ConversationSummary{"db-1", "Bo", "", std::nullopt, "", "", 0}));
    auto full = read_both<ConversationSummary>(R"(["db-1","Bo","admin","/p.png","hi","2025-01-01T00:00:00Z",7])");
    ASSERT_TRUE(full.value) << full.error;
    EXPECT_EQ(full.value->peer_photo, "/p.png");
    EXPECT_EQ(full.value->unread_count, 7u);
}

TEST(EmojiData, OneLetterKeysWordsDefaultedGroupU64) {
    // Ends inside the emoji array, so a case supplies one entry and then closes both the array and
    // the object.
    const std::string groups = R"({"groups":["Smileys","People"],"emoji":[)";
    // The group number is not checked against the list of groups: two groups are named, yet the
    // largest 64-bit value reads. In the array form the words cannot be left out, because the
    // required group number comes after them, so four elements are too few.
    const Case cases[] = {
        {groups + R"({"k":"1","c":"😀","n":"grinning face","g":0}]})", ""},
        {groups + R"({"k":"1","c":"😀","n":"grinning face","g":18446744073709551615}]})", ""},
        {groups + R"({"k":"1","c":"😀","n":"x","g":-1}]})", "invalid value: integer `-1`, expected u64"},
        {groups + R"({"k":"1","c":"😀","n":"x"}]})", "missing field `g`"},
        {groups + R"({"c":"😀","n":"x","g":0}]})", "missing field `k`"},
        {groups + R"({"k":"1","c":"😀","n":"x","w":null,"g":0}]})", "invalid type: null, expected a sequence"},
        {groups + R"(["1","😀","x",[]]]})", "invalid length 4, expected struct EmojiEntry with 5 elements"},
        {groups + R"(["1","😀","x",["a"],1]]})", ""},
        {R"({"groups":[]})", "missing field `emoji`"},
        {R"({"emoji":[]})", "missing field `groups`"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<EmojiData>(c.json).error, c.error) << c.json;
    // Keys are case-sensitive. "K" is skipped as unknown; if it matched "k", the entry would fail
    // with a duplicate field.
    auto data = read_both<EmojiData>(groups + R"({"K":"upper","k":"1","c":"😀","n":"grin","g":1}]})");
    ASSERT_TRUE(data.value) << data.error;
    EXPECT_EQ(data.value->groups, (std::vector<std::string>{"Smileys", "People"}));
    ASSERT_EQ(data.value->emoji.size(), 1u);
    EXPECT_EQ(data.value->emoji[0], (EmojiEntry{"1", "😀", "grin", {}, 1}));
}

}  // namespace
}  // namespace tarnwick::protocol
