// Present users, callers, contacts, the sign-in reply, profiles and search hits.
#include "protocol/user_records.hpp"
#include "read_both.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

using testing::read_both;

// The error must match in full, and an empty one doubles as the sign of a successful read.
struct Case {
    std::string json;
    std::string error;  // empty: reads
};

// A missing role falls back to a default, but an explicit null is an error, so absent and null are
// not interchangeable here. 2147483648 is one more than the largest i32, 2147483647, and is
// refused rather than wrapped.
TEST(UserData, RoleDefaultedRoomOptional) {
    const Case cases[] = {
        {R"({"id":"db-1","name":"Ann"})", ""},
        {R"({"id":"db-1","name":"Ann","role":null})", "invalid type: null, expected a string"},
        {R"({"id":1,"name":"Ann"})", "invalid type: integer `1`, expected a string"},
        {R"({"id":"db-1","name":"Ann","current_room_id":2147483648})",
         "invalid value: integer `2147483648`, expected i32"},
        {R"(["db-1"])", "invalid length 1, expected struct UserData with 6 elements"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<UserData>(c.json).error, c.error) << c.json;
    // In array form the fields go by position, so this pins their order. The null in fourth place
    // becomes an empty optional.
    auto u = read_both<UserData>(R"(["db-1","Ann","admin",null,"ann",3])");
    ASSERT_TRUE(u.value) << u.error;
    EXPECT_EQ(*u.value, (UserData{"db-1", "Ann", "admin", std::nullopt, "ann", 3}));
}

// A call peer is identified by a string and a contact peer by an integer. Neither reader converts:
// 7 is refused for the first and "7" for the second.
TEST(CallAndContactPeers, IdKindsDiffer) {
    EXPECT_EQ(read_both<CallPeer>(R"({"id":7,"name":"Ann"})").error, "invalid type: integer `7`, expected a string");
    EXPECT_EQ(read_both<CallPeer>(R"({"id":"db-7","name":"Ann","photo_url":null})").value,
              (CallPeer{"db-7", "Ann", std::nullopt}));
    EXPECT_EQ(read_both<ContactPeer>(R"({"id":"7","username":"ann","name":"Ann"})").error,
              "invalid type: string \"7\", expected i32");
    EXPECT_EQ(read_both<ContactPeer>(R"({"id":7,"name":"Ann"})").error, "missing field `username`");
    // An array may stop early when only optional fields remain, so the photo left out here reads
    // as empty.
    EXPECT_EQ(read_both<ContactPeer>(R"([7,"ann","Ann"])").value, (ContactPeer{7, "ann", "Ann", std::nullopt}));
}

TEST(ContactRow, StatusRequiredDirectionAndOnlineDefaulted) {
    // When both name and status are missing, name is the one reported. The seven-element array
    // fails on its length, not on its nulls, because it ends before a field that has no default.
    const Case cases[] = {
        {R"({"id":1,"user_id":2,"name":"Ann","status":"pending"})", ""},
        {R"({"id":1,"user_id":2,"name":"Ann","status":"pending","direction":null})",
         "invalid type: null, expected a string"},
        {R"({"id":1,"user_id":2,"name":"Ann"})", "missing field `status`"},
        {R"({"id":1,"user_id":2})", "missing field `name`"},
        {R"({"id":1,"user_id":2,"name":"Ann","status":"accepted","online":null})",
         "invalid type: null, expected a boolean"},
        {R"([1,2,null,"Ann",null,null,null])", "invalid length 7, expected struct ContactRow with 10 elements"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<ContactRow>(c.json).error, c.error) << c.json;
    auto row = read_both<ContactRow>(R"({"id":1,"user_id":2,"name":"Ann","status":"pending","nickname":null})");
    ASSERT_TRUE(row.value);
    // Missing direction and online read as an empty string and false, although an explicit null
    // for either is refused above.
    EXPECT_EQ(row.value->direction, "");
    EXPECT_FALSE(row.value->online);
    EXPECT_FALSE(row.value->nickname);
    auto list = read_both<std::vector<ContactRow>>(
        R"([{"id":1,"user_id":2,"name":"A","status":"accepted"},{"id":2,"user_id":3,"name":"B"}])");
    EXPECT_EQ(list.error, "missing field `status`");  // one bad row fails the whole list
}

TEST(LoginResponse, TokenAndNestedProfileRequired) {
    // An error inside the nested user comes out with the same wording as a top-level one, without
    // a path to the field.
    const Case cases[] = {
        {R"({"token":"t","user":{"id":1,"name":"Ann"}})", ""},
        {R"({"user":{"id":1,"name":"Ann"}})", "missing field `token`"},
        {R"({"token":"t","user":{"id":1}})", "missing field `name`"},
        {R"({"token":"t","user":null})", "invalid type: null, expected struct UserInfo"},
        {R"({"token":"t","user":{"id":1,"name":"Ann","email_reminder":null}})", "invalid type: null, expected a boolean"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_both<LoginResponse>(c.json).error, c.error) << c.json;
    auto me = read_both<UserInfo>(
        R"({"id":5,"name":"Ann","role":"superadmin","email":"  ","theme":"paper","email_reminder":true,"has_password":false})");
    ASSERT_TRUE(me.value) << me.error;
    // Blank text is kept as received; reading neither trims it nor turns it into a missing value.
    EXPECT_EQ(me.value->email, "  ");
    EXPECT_TRUE(me.value->email_reminder);
    EXPECT_EQ(me.value->has_password, false);
    auto bare = read_both<UserInfo>(R"({"id":5,"name":"Ann"})");
    ASSERT_TRUE(bare.value);
    EXPECT_FALSE(bare.value->email_reminder);
    EXPECT_FALSE(bare.value->has_password);
}

TEST(UserSearchHit, ArrayFormOrderIsEmailPhotoUsername) {
    // No hits is a successful read of an empty list, not an error.
    EXPECT_EQ(read_both<std::vector<UserSearchHit>>("[]").value, std::vector<UserSearchHit>{});
    // Only the id and name are required. The three fields after them are optional, so two elements
    // suffice while the single element below fails with length 1.
    EXPECT_EQ(read_both<UserSearchHit>(R"([4,"Ann"])").value,
              (UserSearchHit{4, "Ann", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(read_both<UserSearchHit>(R"([4,"Ann","a@b.c","/p.png","ann"])").value,
              (UserSearchHit{4, "Ann", "a@b.c", "/p.png", "ann"}));
    EXPECT_EQ(read_both<UserSearchHit>(R"([4])").error, "invalid length 1, expected struct UserSearchHit with 5 elements");
}

}  // namespace
}  // namespace tarnwick::protocol
