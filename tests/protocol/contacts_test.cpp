/*
 * Checks how conversation summaries and unread notices are merged into a partner entry, and how
 * contact rows are sorted into groups. The merge tests start from a filled partner, apply a record
 * and look at which fields were replaced and which were kept, a choice that for preview and time
 * depends on comparing timestamps as text. The grouping tests compare lists of row positions,
 * first by status and direction, then under a search filter.
 */
#include "protocol/contacts.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

// The shape of the application's partner entry.
struct Partner {
    std::string peer_id, name, subtitle;
    std::optional<std::string> photo;
    std::string preview, last_ts;
    std::uint32_t unread = 0;
};

// Sets just the id and the name and leaves the other fields at their defaults, so a test states
// only what matters to it.
ConversationSummary summary(std::string peer_id, std::string peer_name) {
    ConversationSummary s;
    s.peer_id = std::move(peer_id);
    s.peer_name = std::move(peer_name);
    return s;
}

TEST(ConversationMerge, DisplayNameFallsBackByIdForm) {
    struct Case {
        std::string id, name, expected;
    };
    // An empty name, or one that repeats the id, counts as no name. The fallback then depends on
    // whether the id is "db-" with a number that fits a signed 32-bit integer: "db-12" is still
    // loading, while "db-2147483648" is one too large and shows as a guest.
    const Case cases[] = {
        {"db-12", "Ada", "Ada"},          {"db-12", "db-12", "Loading..."}, {"db-12", "", "Loading..."},
        {"guest-3", "", "Guest"},         {"guest-3", "guest-3", "Guest"},  {"db-x", "", "Guest"},
        {"db-2147483648", "", "Guest"},   {"guest-3", "Bob", "Bob"},
    };
    for (const auto& c : cases) EXPECT_EQ(summary_display_name(summary(c.id, c.name)), c.expected) << c.id << c.name;
}

TEST(ConversationMerge, NewerSummaryTakesPreviewTimeAndEveryOtherField) {
    // The fields start with values unlike those in the summary, so a field that was skipped can be
    // told from one that was overwritten.
    Partner p{"db-1", "Old", "admin", "old.png", "earlier", "2025-01-01T00:00:00+00:00", 9};
    auto s = summary("db-1", "Ada");
    s.peer_role = "user";
    s.last_message = "latest";
    s.last_ts = "2025-02-01T00:00:00+00:00";
    s.unread_count = 2;
    merge_summary(p, s);
    EXPECT_EQ(p.name, "Ada");
    EXPECT_EQ(p.subtitle, "user");
    EXPECT_EQ(p.photo, "old.png");  // an absent photo keeps the old one
    EXPECT_EQ(p.preview, "latest");
    EXPECT_EQ(p.last_ts, "2025-02-01T00:00:00+00:00");
    EXPECT_EQ(p.unread, 2u);

    s.peer_photo = "new.png";
    merge_summary(p, s);
    EXPECT_EQ(p.photo, "new.png");
}

TEST(ConversationMerge, OlderSummaryKeepsPreviewAndTimeUnlessPreviewEmpty) {
    Partner p{"db-1", "Ada", "", std::nullopt, "kept", "2025-03-01T00:00:00+00:00", 4};
    auto s = summary("db-1", "Ada");
    s.last_message = "older";
    s.last_ts = "2025-02-01T00:00:00+00:00";
    merge_summary(p, s);  // unread_count defaulted to 0 is still taken
    EXPECT_EQ(p.preview, "kept");
    EXPECT_EQ(p.last_ts, "2025-03-01T00:00:00+00:00");
    EXPECT_EQ(p.unread, 0u);

    // An empty preview is filled even from an older summary, but the time stays at the later
    // value. Preview and time may therefore stem from different messages.
    p.preview.clear();
    merge_summary(p, s);
    EXPECT_EQ(p.preview, "older");
    EXPECT_EQ(p.last_ts, "2025-03-01T00:00:00+00:00");
}

TEST(ConversationMerge, UnreadItemWithoutTimeOnlyFillsAnEmptyPreview) {
    Partner p{"db-1", "Loading...", "", std::nullopt, "", "2025-03-01T00:00:00+00:00", 0};
    // The last field is the time. Being empty, it sorts before any other text, so this item can
    // never count as newer than the partner's entry.
    UnreadPmItem item{"db-1", "Ada", "admin", 3, "hello", ""};
    merge_unread(p, item);
    EXPECT_EQ(p.name, "Ada");
    EXPECT_EQ(p.subtitle, "admin");
    EXPECT_EQ(p.unread, 3u);
    EXPECT_EQ(p.preview, "hello");
    EXPECT_EQ(p.last_ts, "2025-03-01T00:00:00+00:00");
    item.last_message = "again";
    merge_unread(p, item);
    EXPECT_EQ(p.preview, "hello");
}

TEST(TimeAfter, BytewiseWithPrefixSmallerAndEqualNotAfter) {
    EXPECT_TRUE(time_after("2025-02-01", "2025-01-31"));
    // A text that extends another counts as later, so a fraction sorts after the whole second.
    // Byte order agrees with time order as long as both texts share one layout and UTC offset.
    EXPECT_TRUE(time_after("2025-02-01T00:00:00.5", "2025-02-01T00:00:00"));
    EXPECT_FALSE(time_after("2025-02-01", "2025-02-01"));
    EXPECT_FALSE(time_after("", "2025"));
    EXPECT_TRUE(time_after("2025", ""));
}

ContactRow row(std::int32_t id, std::string name, std::string status, std::string direction, bool online = false) {
    ContactRow r;
    r.id = id;
    // Kept apart from id, so the two numbers cannot be confused within a row.
    r.user_id = id + 100;
    r.name = std::move(name);
    r.status = std::move(status);
    r.direction = std::move(direction);
    r.online = online;
    return r;
}

TEST(ContactGroups, ByStatusAndDirectionWithOnlineContactsFirst) {
    // The first argument equals the row's position, which is what the expected lists hold. Rows 4,
    // 5 and 7 land in no group: a pending row needs a direction, "blocked" has no group, and
    // "Pending" with a capital does not match. Online rows 2 and 6 come before 0 and 8, and both
    // pairs keep their original order.
    std::vector<ContactRow> rows = {
        row(0, "a", "accepted", "outgoing"), row(1, "b", "pending", "incoming"), row(2, "c", "accepted", "", true),
        row(3, "d", "pending", "outgoing"),  row(4, "e", "pending", ""),         row(5, "f", "blocked", "incoming"),
        row(6, "g", "accepted", "incoming", true), row(7, "h", "Pending", "incoming"), row(8, "i", "accepted", ""),
    };
    const auto g = group_contacts(rows, "");
    EXPECT_EQ(g.requests, (std::vector<std::size_t>{1}));
    EXPECT_EQ(g.sent, (std::vector<std::size_t>{3}));
    EXPECT_EQ(g.contacts, (std::vector<std::size_t>{2, 6, 0, 8}));
    EXPECT_TRUE(has_incoming_request(rows));
    // Removes the one real request. The "Pending" incoming row is still there and must not count.
    rows.erase(rows.begin() + 1);
    EXPECT_FALSE(has_incoming_request(rows));
}

TEST(ContactGroups, FilterMatchesNicknameNameOrUsernameCaseInsensitively) {
    auto a = row(0, "Ada Lovelace", "accepted", "");
    a.nickname = "Countess";
    auto b = row(1, "Bob", "accepted", "");
    b.username = "ÉMILE_b";
    auto c = row(2, "Carl", "pending", "incoming");
    const std::vector<ContactRow> rows = {a, b, c};
    struct Case {
        std::string filter;
        std::vector<std::size_t> contacts, requests;
    };
    // The filter is trimmed and applies to requests as well as contacts. "LOVE" finds row 0
    // through its name although a nickname is set, so a nickname does not hide the name from the
    // search.
    const Case cases[] = {
        {"", {0, 1}, {2}},
        {"  countess ", {0}, {}},
        {"LOVE", {0}, {}},
        {"@@émile", {1}, {}},  // leading "@" ignored, non-ASCII folded
        {"carl", {}, {2}},
        {"zzz", {}, {}},
    };
    for (const auto& k : cases) {
        const auto g = group_contacts(rows, k.filter);
        EXPECT_EQ(g.contacts, k.contacts) << k.filter;
        EXPECT_EQ(g.requests, k.requests) << k.filter;
    }
}

}  // namespace
}  // namespace tarnwick::protocol
