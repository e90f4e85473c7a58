// Rooms, members, shared files and task lists.
#include "protocol/room_records.hpp"
#include "protocol/task_records.hpp"
#include "read_both.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

using testing::read_both;

// The anonymous namespace keeps this type local to the file, so other test files can have a Case
// of their own with different members.
struct Case {
    std::string json;
    std::string error;  // empty: reads
};

// A room without is_private must fail rather than pass as public, so the flag has no default.
// Counts are i32 and have no lower bound: -3 reads, 3000000000 does not. has_password and owner_id
// accept null because they are optional, while unread and can_manage are defaulted and reject it.
TEST(RoomInfo, PrivacyRequiredFlagsAndCountsDefaulted) {
    // Left open after a comma, so each row has to add at least one member and the closing brace.
    const std::string head = R"({"id":1,"name":"Lobby",)";
    const Case cases[] = {
        {R"({"id":1,"name":"Lobby"})", "missing field `is_private`"},
        {head + R"("is_private":false,"max_capacity":3000000000})", "invalid value: integer `3000000000`, expected i32"},
        {head + R"("is_private":false,"user_count":3000000000})", "invalid value: integer `3000000000`, expected i32"},
        {head + R"("is_private":false,"user_count":-3})", ""},
        {head + R"("is_private":false,"unread":null})", "invalid type: null, expected a boolean"},
        {head + R"("is_private":false,"can_manage":null})", "invalid type: null, expected a boolean"},
        {head + R"("is_private":false,"has_password":null,"owner_id":null})", ""},
        {R"([1,"Lobby"])", "invalid length 2, expected struct RoomInfo with 15 elements"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<RoomInfo>(c.json).error, c.error) << c.json;
    auto r = read_both<RoomInfo>(head + R"("is_private":true})");
    ASSERT_TRUE(r.value);
    // Everything not set here is expected at its default, so this also pins the fields the JSON
    // leaves out.
    RoomInfo expected;
    expected.id = 1;
    expected.name = "Lobby";
    expected.is_private = true;
    EXPECT_EQ(*r.value, expected);
    // The first room is complete and the second lacks is_private; the whole list fails, and the
    // error does not say which element it was.
    auto list = read_both<std::vector<RoomInfo>>(R"([{"id":1,"name":"a","is_private":false},{"id":2,"name":"b"}])");
    EXPECT_EQ(list.error, "missing field `is_private`");
}

TEST(MemberInfo, OnlineDefaultedCanMessageOptional) {
    auto m = read_both<MemberInfo>(R"({"id":3,"name":"Ann","can_message":null})");
    ASSERT_TRUE(m.value);
    EXPECT_FALSE(m.value->online);
    // can_message is optional, so this checks that null left it empty, not that it holds false.
    // The array form below does give it a value.
    EXPECT_FALSE(m.value->can_message);
    EXPECT_EQ(read_both<MemberInfo>(R"({"id":3,"name":"Ann","online":null})").error,
              "invalid type: null, expected a boolean");
    // The optional is compared directly with a MemberInfo. A failed read leaves it empty and
    // therefore unequal, so no check is needed before the comparison.
    EXPECT_EQ(read_both<MemberInfo>(R"([3,"Ann",null,null,"ann",true,false])").value,
              (MemberInfo{3, "Ann", std::nullopt, std::nullopt, "ann", true, false}));
    // Read with read_text alone to see the position: column 2 is the closing bracket, where the
    // lack of elements becomes known. As a list of members the same text is valid and empty, as
    // the next line shows.
    EXPECT_EQ(read_text<MemberInfo>("[]").error(), "invalid length 0, expected struct MemberInfo with 7 elements at line 1 column 2");
    EXPECT_EQ(read_both<std::vector<MemberInfo>>("[]").value, std::vector<MemberInfo>{});
}

// 5000000000 is beyond 32 bits and must read. 9223372036854775808 is one more than i64 can hold
// and must fail, not wrap to a negative size.
TEST(RoomFile, SizeIsI64UploaderDefaulted) {
    const Case cases[] = {
        {R"({"id":1,"filename":"a","mime":"m","size":5000000000})", ""},
        {R"({"id":1,"filename":"a","mime":"m","size":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"id":1,"filename":"a","mime":"m"})", "missing field `size`"},
        {R"({"id":1,"filename":"a","mime":"m","size":1,"uploader":null})", "invalid type: null, expected a string"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<RoomFile>(c.json).error, c.error) << c.json;
    // Six of the eight fields are given; the two after 640 fall back to no value and an empty
    // string.
    auto f = read_both<RoomFile>(R"([1,"a.png","image/png",5000000000,"",640])");
    ASSERT_TRUE(f.value) << f.error;
    EXPECT_EQ(*f.value, (RoomFile{1, "a.png", "image/png", 5000000000, "", 640, std::nullopt, ""}));
}

TEST(TaskRecords, ListAndItemDefaults) {
    auto list = read_both<TaskList>(R"({"id":4,"room_id":9,"title":"Trip"})");
    ASSERT_TRUE(list.value);
    EXPECT_EQ(*list.value, (TaskList{4, 9, "Trip", std::nullopt, std::nullopt, "", {}}));

    // The four nulls are all in optional fields. The keys not given show the defaults beside them:
    // 0 for the numbers and an empty string for the text.
    auto item = read_both<TaskItem>(
        R"({"id":1,"list_id":4,"text":"Book","status":"open","assignee_id":null,"assignee_name":null,)"
        R"("updated_by_name":null,"note":null})");
    ASSERT_TRUE(item.value) << item.error;
    EXPECT_EQ(*item.value, (TaskItem{1, 4, "Book", "open", std::nullopt, std::nullopt, 0, "", std::nullopt, 0,
                                     std::nullopt}));

    // Cut off inside the first item, so every row must close the item, the items array and the
    // list with }]}.
    const std::string task = R"({"id":4,"room_id":9,"title":"T","items":[{"id":1,"list_id":4,"text":"x",)";
    // The status is not checked against a fixed set, so stuck? reads and is left for later code to
    // interpret. An item's error reaches the list unchanged, without its index. In array form
    // three elements are enough for a list, as the other four have defaults.
    const Case cases[] = {
        {task + R"("status":"stuck?","comment_count":5000000000}]})", ""},
        {task + R"("status":"open","comment_count":9223372036854775808}]})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {task + R"("status":"open","comment_count":1.0}]})", "invalid type: floating point `1.0`, expected i64"},
        {task + R"("comment_count":1}]})", "missing field `status`"},
        {R"({"id":4,"room_id":9,"title":"T","items":null})", "invalid type: null, expected a sequence"},
        {R"([4,9])", "invalid length 2, expected struct TaskList with 7 elements"},
        {R"([4,9,"T"])", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<TaskList>(c.json).error, c.error) << c.json;
    // status is the fourth field and required, so an item needs one element more than the three
    // that satisfy a list.
    EXPECT_EQ(read_both<TaskItem>(R"([1,4,"x"])").error, "invalid length 3, expected struct TaskItem with 11 elements");
}

// In array form kind follows the defaulted body, so a body must be written, even an empty one, to
// reach kind at index 5. Five elements therefore fail and six read, with created_at left at its
// default.
TEST(TaskRecords, CommentKindRequiredBodyDefaulted) {
    const Case cases[] = {
        {R"({"id":1,"item_id":2,"kind":"comment"})", ""},
        {R"({"id":1,"item_id":2,"body":"hi"})", "missing field `kind`"},
        {R"({"id":1,"item_id":2,"kind":"done","created_at":""})", ""},
        {R"([1,2,null,null,""])", "invalid length 5, expected struct TaskComment with 7 elements"},
        {R"([1,2,null,null,"","comment"])", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<TaskComment>(c.json).error, c.error) << c.json;
    // The unknown key future is skipped together with the object it holds and leaves no trace in
    // the record.
    auto c = read_both<TaskComment>(R"({"id":1,"item_id":2,"user_id":"db-3","kind":"comment","future":{"a":1}})");
    ASSERT_TRUE(c.value);
    EXPECT_EQ(*c.value, (TaskComment{1, 2, "db-3", std::nullopt, "", "comment", ""}));
    auto many = read_both<std::vector<TaskComment>>(R"([{"id":1,"item_id":2,"kind":"open"},{"id":2,"item_id":2}])");
    EXPECT_EQ(many.error, "missing field `kind`");
}

}  // namespace
}  // namespace tarnwick::protocol
