// The records of a chat line: attachments, reactions, quotes, link previews,
// room lines and private messages.
#include "protocol/chat_entries.hpp"
#include "read_both.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

using testing::read_both;

// The text is a std::string and not a pointer because some cases are joined from a shared head at
// run time.
struct Case {
    std::string json;
    std::string error;  // empty: reads
};

TEST(FileRef, SizeRequiredPictureSizeOptional) {
    // Null counts as absent only for the optional width and height; for size it is a type error.
    // In the array form the last two of the six fields may be left off, so four elements read,
    // three stop short of size and seven are too many. The message for a short array still names
    // all six.
    const Case cases[] = {
        {R"({"id":3,"filename":"a.png","mime":"image/png","size":12})", ""},
        {R"({"id":3,"filename":"a.png","mime":"image/png","size":12,"width":null,"height":0})", ""},
        {R"({"id":3,"filename":"a.png","mime":"image/png","size":null})", "invalid type: null, expected i64"},
        {R"({"id":3,"filename":"a.png","mime":"image/png"})", "missing field `size`"},
        {R"({"id":"3","filename":"a.png","mime":"image/png","size":1})", "invalid type: string \"3\", expected i32"},
        {R"([3,"a.png","image/png",12])", ""},
        {R"([3,"a.png","image/png"])", "invalid length 3, expected struct FileRef with 6 elements"},
        {R"([3,"a.png","image/png",12,640,480,1])", "invalid length 7, expected 6 elements in sequence"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<FileRef>(c.json).error, c.error) << c.json;

    // 9000000000 is above 4294967296, so it would not survive in 32 bits.
    auto four = read_both<FileRef>(R"([3,"a.png","image/png",9000000000])");
    ASSERT_TRUE(four.value);
    EXPECT_EQ(four.value->size, 9000000000);
    EXPECT_FALSE(four.value->width);
    EXPECT_FALSE(four.value->height);
    // A negative height is kept as it came: reading checks the type and not whether the size makes
    // sense.
    auto sized = read_both<FileRef>(R"({"id":3,"filename":"a","mime":"m","size":1,"width":640,"height":-1})");
    ASSERT_TRUE(sized.value);
    EXPECT_EQ(sized.value->width, 640);
    EXPECT_EQ(sized.value->height, -1);
}

TEST(SmallRecords, ReactionReplyAndPreview) {
    // A missing user_ids gives an empty list, but an explicit null is refused, so the default
    // covers only an absent key. User ids must be text, and a number among them is not converted.
    const Case reactions[] = {
        {R"({"emoji":"👍"})", ""},
        {R"({"emoji":"👍","user_ids":null})", "invalid type: null, expected a sequence"},
        {R"({"emoji":"👍","user_ids":["db-1",2]})", "invalid type: integer `2`, expected a string"},
        {R"({"user_ids":[]})", "missing field `emoji`"},
    };
    for (const Case& c : reactions) EXPECT_EQ(read_both<Reaction>(c.json).error, c.error) << c.json;
    auto thumbs = read_both<Reaction>(R"(["👍"])");
    ASSERT_TRUE(thumbs.value);
    EXPECT_EQ(thumbs.value->emoji, "👍");
    EXPECT_TRUE(thumbs.value->user_ids.empty());

    // All three reply fields are required, while an unknown key such as "extra" is skipped
    // whatever it holds. The JSON escape \n arrives as a real line break.
    EXPECT_EQ(read_both<ReplyRef>(R"({"id":"m1","sender_name":"Bo"})").error, "missing field `excerpt`");
    EXPECT_EQ(read_both<ReplyRef>(R"({"id":"m1","sender_name":"Bo","excerpt":"line\nbreak","extra":{}})").value->excerpt,
              "line\nbreak");

    // The null site passes and the error comes from image. The message quotes the number as it was
    // written, 7.5e1, and not as 75.
    auto preview = read_both<LinkPreview>(R"({"url":"https://x.org","title":"X","site":null,"image":7.5e1})");
    EXPECT_EQ(preview.error, "invalid type: floating point `7.5e1`, expected a string");
    auto minimal = read_both<LinkPreview>(R"({"url":"https://x.org","title":"X"})");
    ASSERT_TRUE(minimal.value);
    EXPECT_EQ(*minimal.value, (LinkPreview{"https://x.org", "X", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(read_both<LinkPreview>(R"({"url":"https://x.org"})").error, "missing field `title`");
}

TEST(ChatEntry, TypedFieldsAndNestedFailures) {
    // The head is left open after a comma, so each case adds its last key and the closing brace.
    // It has no id or time, so the cases that read also show that those may be missing.
    const std::string head = R"({"sender_id":"db-1","sender_name":"Ann","message":"",)";
    // 2147483647 is the largest i32. One more is still an integer, so it is an invalid value and
    // not an invalid type, whereas 1.0 is refused for its type although it is whole. A failure
    // inside a list surfaces with the inner record's own message, with no index or field path
    // added.
    const Case cases[] = {
        {head + R"("task_list_id":2147483647})", ""},
        {head + R"("task_list_id":2147483648})", "invalid value: integer `2147483648`, expected i32"},
        {head + R"("task_list_id":"5"})", "invalid type: string \"5\", expected i32"},
        {head + R"("task_list_id":1.0})", "invalid type: floating point `1.0`, expected i32"},
        {head + R"("files":[{"id":1,"filename":"a","mime":"m"}]})", "missing field `size`"},
        {head + R"("reactions":[{"emoji":"x"},"y"]})", "invalid type: string \"y\", expected struct Reaction"},
        {head + R"("msg_type":"Call","unknown":[{"deep":[null]}]})", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<ChatEntry>(c.json).error, c.error) << c.json;
    // Texts are kept exactly: no trimming or case folding.
    auto odd = read_both<ChatEntry>(head + R"("msg_type":"call ","sender_role":" Admin"})");
    ASSERT_TRUE(odd.value);
    EXPECT_EQ(odd.value->msg_type, "call ");
    EXPECT_EQ(odd.value->sender_role, " Admin");
}

TEST(PmEntry, ReadsAllFieldsInItsOwnOrder) {
    auto pm = read_both<PmEntry>(
        R"({"id":"d-1","ts":"2026-01-02T03:04:05Z","sender_id":"db-1","recipient_id":"db-2","sender_name":"Ann",)"
        R"("message":"ring","msg_type":"call","reactions":[{"emoji":"x","user_ids":["db-2"]}],)"
        R"("reply_to":{"id":"d-0","sender_name":"Bo","excerpt":"e"},"deleted":true})");
    ASSERT_TRUE(pm.value) << pm.error;
    EXPECT_EQ(pm.value->recipient_id, "db-2");
    EXPECT_EQ(pm.value->msg_type, "call");
    EXPECT_TRUE(pm.value->deleted);
    // The text above has no "edited" key, so this is the default.
    EXPECT_FALSE(pm.value->edited);
    ASSERT_TRUE(pm.value->reply_to);
    EXPECT_EQ(pm.value->reply_to->id, "d-0");

    // Array form: reactions (9) come before reply_to (10).
    auto arr = read_both<PmEntry>(R"(["1","t","a","b","c","","m","",[],[{"emoji":"x"}],{"id":"r","sender_name":"s","excerpt":"e"}])");
    // The array stops after reply_to and still reads, so edited and deleted may be left off the
    // end.
    ASSERT_TRUE(arr.value) << arr.error;
    EXPECT_EQ(arr.value->reactions.size(), 1u);
    EXPECT_EQ(arr.value->reply_to->id, "r");
    // Without the reactions element the reply object moves up to place 9, where a list is
    // expected. Array fields go by position alone and are not matched by shape.
    EXPECT_EQ(read_both<PmEntry>(R"(["1","t","a","b","c","","m","",[],{"id":"r","sender_name":"s","excerpt":"e"}])").error,
              "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace tarnwick::protocol
