// Paging of older history: when a page may be asked for, what the request
// carries, how a page joins the loaded lines, and a scroll back through a
// long seeded history that must load every line once.
#include <gtest/gtest.h>

#include <set>

#include "support/app_harness.hpp"

namespace tarnwick::app {
namespace {

using E = net::NetEvent;
using test::AppHarness;
using test::SignedIn;
using test::ids_of;
using Strings = std::vector<std::string>;

// An empty id in the list makes an entry without an id, which the paging code has to treat
// differently from the others.
std::vector<protocol::ChatEntry> chat_page(std::vector<std::string> ids) {
    std::vector<protocol::ChatEntry> out;
    for (auto& id : ids) out.push_back(test::chat_entry(id));
    return out;
}

// Rooms take their state from room_more and room_loading, private conversations from pm_more for
// the partner. The private cases leave room_more false to show that it has no say there.
TEST(LoadOlder, AsksOnlyWhenAPageMayBeAsked) {
    struct Case {
        const char* what;
        View view;
        bool more;
        bool loading;
        std::vector<Msg> msgs;
        std::optional<bool> pm_more;
        Strings sent;
    };
    // The oldest line has no id, so the request must anchor on m1. Only m1 gets this timestamp,
    // which shows that the id and the time in the request come from the same line.
    std::vector<Msg> loaded = test::lines({"", "m1", "m2"});
    loaded[1].ts = "2026-12-20T09:00:00+00:00";
    const std::vector<Case> cases = {
        {"home", View::home(), true, false, loaded, std::nullopt, {}},
        {"room without more", View::room_of(1), false, false, loaded, std::nullopt, {}},
        {"room page in flight", View::room_of(1), true, true, loaded, std::nullopt, {}},
        {"room, nothing loaded", View::room_of(1), true, false, {}, std::nullopt, {}},
        {"room, no line with an id", View::room_of(1), true, false, test::lines({""}), std::nullopt, {}},
        {"room: the oldest line with an id anchors", View::room_of(1), true, false, loaded, std::nullopt,
         {"Rest:OlderRoomHistory:1:m1:2026-12-20T09:00:00+00:00"}},
        {"pm never paged", View::pm_of("db-2"), false, false, loaded, std::nullopt, {}},
        {"pm with more", View::pm_of("db-2"), false, false, loaded, true,
         {"Rest:OlderPmHistory:db-2:m1:2026-12-20T09:00:00+00:00"}},
    };
    for (const auto& c : cases) {
        AppHarness f{SignedIn::ada};
        f.app.view = c.view;
        f.app.room_more = c.more;
        f.app.room_loading = c.loading;
        f.app.room_msgs = c.msgs;
        f.app.pm_msgs["db-2"] = c.msgs;
        // The key is written only when the case gives a value, because a missing entry is a case
        // of its own: that conversation is not paged.
        if (c.pm_more) f.app.pm_more["db-2"] = *c.pm_more;
        f.app.list_metrics = {30.f, 900.f};
        f.app.load_older();
        f.app.load_older();  // twice in a frame: still one request
        EXPECT_EQ(f.sent(), c.sent) << c.what;
        if (c.sent.empty()) {
            EXPECT_FALSE(f.app.older_anchor) << c.what;
        } else {
            // The pair is the reverse of list_metrics: {30, 900} is stored as {900, 30}.
            EXPECT_EQ(f.app.older_anchor, (std::pair{900.f, 30.f})) << c.what;
            // The first value says that more is left and the second that a page is in flight. Both
            // must hold for rooms and private conversations alike, right after the request.
            EXPECT_EQ(f.app.older_state(), (std::pair{true, true})) << c.what;
        }
    }
}

TEST(OlderRoomPage, NewLinesGoBeforeTheLoadedOnesAndRepeatsEndPaging) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::room_of(1);
    f.app.room_msgs = test::lines({"m50", "m51"});
    f.app.room_more = f.app.room_loading = true;
    f.app.older_anchor = std::pair{1.f, 2.f};
    // m50 is already loaded and is dropped, while the entry without an id is kept, since an empty
    // id cannot prove a repeat. Two loaded lines and three new ones give five.
    f.app.older_room_page(E::OlderRoomHistory{1, chat_page({"m48", "", "m49", "m50"}), true});
    EXPECT_EQ(ids_of(f.app.room_msgs), (Strings{"m48", "", "m49", "m50", "m51"}));
    EXPECT_TRUE(f.app.room_more);
    EXPECT_FALSE(f.app.room_loading);
    EXPECT_TRUE(f.app.older_anchor) << "the list still needs it to keep its place";

    // The answer still claims that more is left, but it brings nothing new. Believing it would
    // keep the same anchor and ask for the same page again without end.
    f.app.older_room_page(E::OlderRoomHistory{1, chat_page({"m48", "m49"}), true});
    EXPECT_EQ(f.app.room_msgs.size(), 5u);
    EXPECT_FALSE(f.app.room_more) << "a page of repeats ends paging";
    // Nothing was put above the loaded lines, so there is no scroll position to restore.
    EXPECT_FALSE(f.app.older_anchor);
}

TEST(OlderPages, AnswersForClosedConversationsAndFailuresClearTheMarks) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::pm_of("db-3");
    f.app.pm_loading = {"db-2", "db-3"};
    f.app.pm_more["db-2"] = true;
    f.app.older_anchor = std::pair{1.f, 2.f};
    // db-3 is in view, so this page for db-2 is dropped whole. Its "no more" is ignored too,
    // because the dropped lines still have to be loaded when db-2 is opened again.
    f.app.older_pm_page(E::OlderPmHistory{"db-2", {test::pm_entry("x")}, false});
    EXPECT_FALSE(f.app.pm_loading.count("db-2"));
    EXPECT_TRUE(f.app.pm_more["db-2"]);
    // Using count here matters, as the index operator would create the very entry that must be
    // missing.
    EXPECT_EQ(f.app.pm_msgs.count("db-2"), 0u);
    EXPECT_FALSE(f.app.older_anchor);

    f.app.room_loading = true;
    f.app.room_more = true;
    f.app.pm_loading = {"db-2", "db-3"};
    // The failure names no conversation, so all loading marks are cleared. The marks for more
    // history stay, which lets a later scroll try again.
    f.app.older_page_failed();
    EXPECT_FALSE(f.app.room_loading);
    EXPECT_TRUE(f.app.pm_loading.empty());
    EXPECT_TRUE(f.app.room_more);

    f.app.view = View::room_of(1);
    f.app.room_loading = true;
    f.app.room_msgs = test::lines({"keep"});
    // There is one loading flag for rooms, so an answer for room 2 clears it although room 1 is in
    // view. Its lines must not get into room 1.
    f.app.older_room_page(E::OlderRoomHistory{2, chat_page({"other"}), true});
    EXPECT_FALSE(f.app.room_loading);
    EXPECT_EQ(ids_of(f.app.room_msgs), Strings{"keep"});
}

// The service's older-history rule: up to `page` lines strictly before the
// line `before`, and whether anything older is left.
E::OlderRoomHistory answer(const std::vector<protocol::ChatEntry>& all, std::int32_t room, const std::string& before,
                           std::size_t page) {
    auto at = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.id == before; });
    std::size_t end = static_cast<std::size_t>(at - all.begin());
    // The sizes are unsigned, so the comparison keeps a short rest from wrapping round: with end
    // 30 and page 50 the page starts at 0.
    std::size_t from = end > page ? end - page : 0;
    return E::OlderRoomHistory{room, {all.begin() + from, all.begin() + end}, from > 0};
}

TEST(OlderRoomPage, ScrollingBackThroughFiveHundredLinesLoadsEachOnce) {
    std::vector<protocol::ChatEntry> all;
    for (int i = 0; i < 500; ++i) {
        // Every 37th line came without an id: never an anchor, never a copy.
        std::string id = i % 37 == 5 ? "" : "m" + std::to_string(i);
        all.push_back(test::chat_entry(id));
        // The numbered text identifies the lines that have no id, so the final comparison can
        // check them too.
        all.back().message = "line " + std::to_string(i);
    }
    AppHarness f{SignedIn::ada};
    f.app.view = View::room_of(1);
    // The first load is the newest 50 lines, 450 to 499, with more to come.
    protocol::ServerMessage::RoomHistory first{1, {all.end() - 50, all.end()}, true, std::nullopt};
    f.server(first);
    int requests = 0;
    // The limit of 100 ends the test with a failure, instead of a hang, should paging never
    // finish.
    while (f.app.older_state().first && requests < 100) {
        f.app.load_older();
        auto cmds = f.net.sent();
        ASSERT_EQ(cmds.size(), 1u);
        const auto* op = std::get<net::NetCommand::Rest>(cmds[0].kind).op.get<net::Rest::OlderRoomHistory>();
        ASSERT_TRUE(op);
        // The page overlaps by one line, as a service counting "before" inclusively would.
        auto at = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.id == op->before; });
        ASSERT_NE(at, all.end());
        // Naming the line after the anchor makes the page include the anchor itself. With anchor
        // m450 the answer is built before m451 and covers 401 to 450, of which m450 is a repeat.
        // If the following line has no id, the page ends before the anchor as usual.
        std::string inclusive = (at + 1 != all.end() && !(at + 1)->id.empty()) ? (at + 1)->id : op->before;
        f.app.older_room_page(answer(all, 1, inclusive, 50));
        ++requests;
    }
    // The sizes must match before the loop indexes both lists, and a stray repeat would already
    // show here.
    ASSERT_EQ(f.app.room_msgs.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(f.app.room_msgs[i].text, all[i].message) << i;
    EXPECT_FALSE(f.app.room_loading);
    // Each overlapping page adds 49 lines. Of the 450 left after the first load, nine pages bring
    // 441 and the tenth the last 9.
    EXPECT_LT(requests, 15);
}

}  // namespace
}  // namespace tarnwick::app
