/*
 * Checks the order of the room list and what opening a room leads to. The sorting tests build
 * rooms with a small helper, sort them in place and compare only the ids, so each id must be
 * unique within a test. The opening tests fix one room and vary its flags and the room already
 * joined. Times are plain strings throughout and are never parsed.
 */
#include "protocol/rooms.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

// Fields without a parameter keep their defaults; a test that needs others, such as is_private,
// sets them afterwards.
RoomInfo room(std::int32_t id, std::string name, std::string last_activity, std::string created_at = {}) {
    RoomInfo r;
    r.id = id;
    r.name = std::move(name);
    r.last_activity = std::move(last_activity);
    r.created_at = std::move(created_at);
    return r;
}

std::vector<std::int32_t> ids(const std::vector<RoomInfo>& rooms) {
    std::vector<std::int32_t> out;
    for (const auto& r : rooms) out.push_back(r.id);
    return out;
}

// Room 3 has no activity, so its creation time stands in and, being in March, puts it ahead of
// room 2 from February. Room 4 has neither; its key is empty, smaller than any time, and it comes
// last.
TEST(SortRooms, NewestActivityFirstWithCreationAsFallbackKey) {
    std::vector<RoomInfo> rooms = {
        room(1, "old", "2025-01-01T00:00:00+00:00"),
        room(2, "recent", "2025-02-01T10:00:00+00:00"),
        room(3, "created later", "", "2025-03-01T00:00:00+00:00"),
        room(4, "never", "", ""),
    };
    sort_rooms(rooms);
    EXPECT_EQ(ids(rooms), (std::vector<std::int32_t>{3, 2, 1, 4}));
}

TEST(SortRooms, EqualKeysByUnicodeLowerCaseNameThenStable) {
    // One shared time makes the keys equal, which leaves the order to the names.
    const std::string t = "2025-02-01T10:00:00+00:00";
    std::vector<RoomInfo> rooms = {
        room(1, "beta", t), room(2, "Alpha", t), room(3, "ÉCOLE", t), room(4, "école", t), room(5, "alpha", t),
        room(6, "Zed", t),
    };
    sort_rooms(rooms);
    // "alpha" twice keeps its input order; "ÉCOLE" lower-cases to "école" (not
    // ASCII-only folding), so it ties with "école" and they keep their order,
    // both after the ASCII names because 0xC3 is greater than any ASCII byte.
    EXPECT_EQ(ids(rooms), (std::vector<std::int32_t>{2, 5, 1, 6, 3, 4}));
}

// The time with a fraction has the other as its prefix, so it is greater and comes first. Had the
// two tied, the names would have given 1, 2 instead.
TEST(SortRooms, KeysCompareAsBytesWithPrefixSmaller) {
    std::vector<RoomInfo> rooms = {room(1, "a", "2025-02-01T10:00:00"), room(2, "b", "2025-02-01T10:00:00.5")};
    sort_rooms(rooms);
    EXPECT_EQ(ids(rooms), (std::vector<std::int32_t>{2, 1}));
}

TEST(RoomOpening, FollowsJoinedPrivacyMembershipAndPassword) {
    struct Case {
        std::optional<std::int32_t> joined;
        bool is_private, is_member;
        std::optional<bool> has_password;
        RoomOpening expected;
    };
    // The room opened has id 7, and an earlier rule beats a later one. Being in it already means
    // switch_to, whatever its flags say; then a public room or membership means join. A private
    // room asks a stranger for a password unless has_password is explicitly false: an unknown
    // value also asks.
    const Case cases[] = {
        {7, true, false, false, RoomOpening::switch_to},
        {3, false, false, std::nullopt, RoomOpening::join},
        {std::nullopt, true, true, false, RoomOpening::join},
        {std::nullopt, true, false, std::nullopt, RoomOpening::ask_password},
        {std::nullopt, true, false, true, RoomOpening::ask_password},
        {std::nullopt, true, false, false, RoomOpening::invite_only},
    };
    for (const auto& c : cases) {
        RoomInfo r = room(7, "x", "");
        r.is_private = c.is_private;
        r.is_member = c.is_member;
        r.has_password = c.has_password;
        EXPECT_EQ(room_opening(r, c.joined), c.expected);
    }
}

TEST(RoomOpening, InviteOnlyNoticeNamesTheRoom) {
    // The escapes are the curly quotes around the name, written this way so the test does not
    // depend on the source file's encoding.
    EXPECT_EQ(invite_only_notice("Board"), "\u201cBoard\u201d is invite-only. Ask one of its members to invite you.");
}

}  // namespace
}  // namespace tarnwick::protocol
