// The orders of the room and partner lists, the merge of recent-conversation
// summaries into the partner list, and the merge of a history page into a
// kept message list.
#include "app/lists.hpp"

#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace tarnwick::app {
namespace {

using test::ids_of;
using test::lines;

// The id is there to recognise a room after the sort. Leaving out created gives an empty creation
// time, so such a room is placed by last_activity and its name.
protocol::RoomInfo room(std::int32_t id, std::string name, std::string activity, std::string created = "") {
    protocol::RoomInfo r;
    r.id = id;
    r.name = std::move(name);
    r.last_activity = std::move(activity);
    r.created_at = std::move(created);
    return r;
}

// An empty ts stands for a partner without a known time, which the order puts behind the timed
// ones.
Contact partner(std::string id, std::string name, std::string ts) {
    Contact c;
    c.peer_id = std::move(id);
    c.name = std::move(name);
    c.last_ts = std::move(ts);
    return c;
}

// The keys are tried in turn: the time, newest first, with created_at used when last_activity is
// empty; then the lower-cased name; then the order in which the rooms came in.
TEST(RoomOrder, NewestActivityFirstThenNameIgnoringCase) {
    struct Case {
        const char* what;
        std::vector<protocol::RoomInfo> rooms;
        std::vector<std::int32_t> order;
    };
    // The text "t" is no time; it makes the rooms tie, so that the name or the given order
    // decides. Lower-cased by Unicode, "Ébène" and "éa" both start with é, so b against a decides
    // and room 2 leads. ASCII lower-casing would leave É, whose bytes sort before those of é, and
    // room 1 would lead.
    const std::vector<Case> cases = {
        {"creation time stands in for missing activity",
         {room(1, "a", "2025-02-01T10:00:00+00:00"), room(2, "b", "", "2025-03-01T00:00:00+00:00")},
         {2, 1}},
        {"equal times: names lower-cased",
         {room(1, "beta", "2025-02-01T10:00:00+00:00"), room(2, "Alpha", "2025-02-01T10:00:00+00:00")},
         {2, 1}},
        {"lower-casing follows Unicode, not ASCII",
         {room(1, "Ébène", "t"), room(2, "éa", "t")},
         {2, 1}},
        {"equal keys keep their order", {room(1, "same", "t"), room(2, "Same", "t"), room(3, "SAME", "t")}, {1, 2, 3}},
        {"a time before its longer form", {room(1, "x", "2025-02-01T10:00:00"), room(2, "y", "2025-02-01T10:00:00.5")},
         {2, 1}},
        {"one room", {room(5, "only", "")}, {5}},
    };
    for (const auto& c : cases) {
        // sort_rooms reorders the list it is given, and the cases are const, so a copy is sorted.
        auto list = c.rooms;
        App::sort_rooms(list);
        std::vector<std::int32_t> got;
        for (const auto& r : list) got.push_back(r.id);
        EXPECT_EQ(got, c.order) << c.what;
    }
}

// db-4 is from June and leads. db-3 and db-2 share a January time, so Amy goes before bob. The two
// without a time follow, again by name: Al, then zed.
TEST(PartnerOrder, NewestFirstUntimedLastThenName) {
    std::vector<Contact> list = {partner("db-1", "zed", ""), partner("db-2", "bob", "2025-01-01T00:00:00+00:00"),
                                 partner("db-3", "Amy", "2025-01-01T00:00:00+00:00"),
                                 partner("db-4", "cat", "2025-06-01T00:00:00+00:00"), partner("db-5", "Al", "")};
    App::sort_contacts(list);
    std::vector<std::string> got;
    for (const auto& c : list) got.push_back(c.peer_id);
    EXPECT_EQ(got, (std::vector<std::string>{"db-4", "db-3", "db-2", "db-5", "db-1"}));
}

// merge_history answers in one of two ways: it merges into the kept list and returns nothing, or
// it finds no shared id and returns the page. Which list holds the lines to show therefore depends
// on the return value.
TEST(HistoryMerge, TheResultFollowsThePageWithKeptLinesBesideTheirNeighbours) {
    struct Case {
        const char* what;
        std::vector<Msg> kept;
        std::vector<Msg> page;
        bool merged;
        std::vector<std::string> result;  // the kept list when merged, else the page given back
    };
    // A kept line the page lacks is placed by its shared neighbours. With b, k, c kept and the
    // page a, b, c, d, the k follows b. With k, b kept there is no shared line before k, so it
    // goes directly before b: a, k, b, c. Empty ids are not matched with each other, so such lines
    // stay from both sides.
    const std::vector<Case> cases = {
        {"no shared id: the page comes back", lines({"a", "b"}), lines({"c", "d"}), false, {"c", "d"}},
        {"empty page comes back", lines({"a"}), {}, false, {}},
        {"empty kept list", {}, lines({"a"}), false, {"a"}},
        {"kept lines are the page's last", lines({"d", "e"}), lines({"a", "b", "c", "d", "e"}), true,
         {"a", "b", "c", "d", "e"}},
        {"kept lines inside the page", lines({"b", "c"}), lines({"a", "b", "c", "d"}), true, {"a", "b", "c", "d"}},
        {"kept lines overlap the page's start", lines({"a", "b", "c"}), lines({"b", "c", "d", "e"}), true,
         {"a", "b", "c", "d", "e"}},
        {"kept lines overlap the page's end", lines({"c", "d", "x"}), lines({"a", "b", "c", "d"}), true,
         {"a", "b", "c", "d", "x"}},
        {"a kept line the page lacks stays between its neighbours", lines({"b", "k", "c"}),
         lines({"a", "b", "c", "d"}), true, {"a", "b", "k", "c", "d"}},
        {"kept lines before the first shared one stay before it", lines({"k", "b"}), lines({"a", "b", "c"}), true,
         {"a", "k", "b", "c"}},
        {"the page's order wins for shared lines", lines({"b", "a"}), lines({"a", "b"}), true, {"a", "b"}},
        {"empty ids never match", lines({"", "a"}), lines({"", "b"}), false, {"", "b"}},
        {"empty ids of both lists stay", lines({"", "a"}), lines({"a", ""}), true, {"", "a", ""}},
        {"only the first kept copy is shared", lines({"a", "a"}), lines({"a"}), true, {"a", "a"}},
        {"a new id given twice in the page shows once", lines({"a"}), lines({"a", "n", "n"}), true, {"a", "n"}},
        {"a shared id given twice in the page shows once", lines({"a", "b"}), lines({"a", "b", "a"}), true,
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        auto kept = c.kept;
        auto back = merge_history(kept, c.page);
        // An empty return means merged. This stops the test on a mismatch, because the next check
        // picks the list to compare by the same value.
        ASSERT_EQ(!back, c.merged) << c.what;
        EXPECT_EQ(ids_of(back ? *back : kept), c.result) << c.what;
        if (back) {
            EXPECT_EQ(ids_of(kept), ids_of(c.kept)) << c.what << ": kept list untouched";
        }
    }
}

// The kept m0 to m29 and the page's m20 to m69 share ten lines, so 30 + 50 - 10 = 70 remain, and a
// line's index equals the number in its id.
TEST(HistoryMerge, FiftyLinePageOverlappingTheLastTenReplacesThemWhole) {
    std::vector<Msg> kept;
    for (int i = 0; i < 30; ++i) kept.push_back(test::line("m" + std::to_string(i), "old"));
    std::vector<Msg> page;
    for (int i = 20; i < 70; ++i) page.push_back(test::line("m" + std::to_string(i), "new"));
    // The kept m20 lacks this flag, so comparing whole messages further down shows that more than
    // the text was taken over.
    page[0].edited = true;
    // A second copy of m25 at the page's very end must neither add a line nor move m25 away from
    // index 25, yet its text is the one that stays.
    page.push_back(test::line("m25", "again"));
    ASSERT_FALSE(merge_history(kept, page));
    // Asserted, since the checks below index up to 69.
    ASSERT_EQ(kept.size(), 70u);
    EXPECT_EQ(kept[19].text, "old");
    EXPECT_EQ(kept[20], page[0]) << "replaced whole, not field by field";
    for (int i = 20; i < 70; ++i) EXPECT_EQ(kept[i].id, "m" + std::to_string(i));
    EXPECT_EQ(kept[69].text, "new");
    EXPECT_EQ(kept[25].text, "again") << "the page's last copy of a line wins";
}

// A reconnection that brings a room's whole history back, while the list
// kept only its newest lines: the newest stay at the end.
TEST(HistoryMerge, AWholeHistoryAroundTheKeptNewestLinesEndsWithThem) {
    std::vector<Msg> kept, page;
    // Fifty lines, m17950 to m17999, which the page also has, and then one the page lacks. The
    // result is the page's 18000 lines plus that one.
    for (int i = 17950; i < 18000; ++i) kept.push_back(test::line("m" + std::to_string(i), "kept"));
    kept.push_back(test::line("pushed", "arrived while away"));
    for (int i = 0; i < 18000; ++i) page.push_back(test::line("m" + std::to_string(i), "page"));
    ASSERT_FALSE(merge_history(kept, page));
    ASSERT_EQ(kept.size(), 18001u);
    // An assertion stops at the first wrong line instead of reporting thousands that follow from
    // it.
    for (int i = 0; i < 18000; ++i) ASSERT_EQ(kept[i].id, "m" + std::to_string(i));
    EXPECT_EQ(kept.back().id, "pushed");
}

struct Summaries : ::testing::Test {
    test::AppHarness f{test::SignedIn::ada};
    protocol::ConversationSummary summary(std::string peer, std::string name, std::string ts, std::uint32_t unread) {
        protocol::ConversationSummary s;
        s.peer_id = std::move(peer);
        s.peer_name = std::move(name);
        s.last_ts = std::move(ts);
        // Built from s.peer_id, because peer has been moved from by now.
        s.last_message = "last from " + s.peer_id;
        s.peer_role = "role";
        s.unread_count = unread;
        return s;
    }
};

// Three summaries meet one known partner. The two new peers get entries, db-3 is updated in place,
// and the sort by time gives May, February, January.
TEST_F(Summaries, NamesPreviewsAndCountsAreTakenAndTheListSorted) {
    Contact known = partner("db-3", "Cyrus", "2025-05-01T00:00:00+00:00");
    known.preview = "newer preview";
    known.photo = "p.png";
    f.app.contacts = {known};
    f.app.merge_conversations({
        summary("db-12", "db-12", "2025-01-01T00:00:00+00:00", 2),  // name is the id: still loading
        summary("guest-7", "", "2025-02-01T00:00:00+00:00", 0),
        summary("db-3", "Cyrus V", "2025-04-01T00:00:00+00:00", 5),  // older than the entry
    });
    ASSERT_EQ(f.app.contacts.size(), 3u);
    const auto& c = f.app.contacts;
    EXPECT_EQ(c[0].peer_id, "db-3");
    EXPECT_EQ(c[0].name, "Cyrus V");
    EXPECT_EQ(c[0].preview, "newer preview");
    // The summary is from April and the entry from May, so the later time and its preview stay,
    // while the name and the unread count are taken from the summary.
    EXPECT_EQ(c[0].last_ts, "2025-05-01T00:00:00+00:00");
    EXPECT_EQ(c[0].unread, 5u);
    EXPECT_EQ(c[0].photo, "p.png") << "an absent photo keeps the old one";
    EXPECT_EQ(c[1].peer_id, "guest-7");
    EXPECT_EQ(c[1].name, "Guest");
    EXPECT_EQ(c[2].name, "Loading...");
    EXPECT_EQ(c[2].preview, "last from db-12");
    EXPECT_EQ(c[2].subtitle, "role");
    // db-12 came with its id as its name, so its profile is requested by the number 12. The known
    // db-3 and the guest cause no request.
    EXPECT_EQ(f.sent(), (std::vector<std::string>{"Rest:UserProfile:12"})) << "only the new account entry asks";
}

TEST_F(Summaries, TheOpenConversationIsMarkedReadAgain) {
    // With this conversation on screen, the 3 unread messages of the summary must not show as a
    // count; the entry ends at 0 and the service is told they are read.
    f.app.view = View::pm_of("db-2");
    f.app.merge_conversations({summary("db-2", "Brook", "2025-01-01T00:00:00+00:00", 3)});
    EXPECT_EQ(f.app.contacts.at(0).unread, 0u);
    auto sent = f.sent();
    EXPECT_EQ(sent.back(), "Ws:MarkPrivateRead:db-2");
}

}  // namespace
}  // namespace tarnwick::app
