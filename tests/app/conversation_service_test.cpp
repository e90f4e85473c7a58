// Two signed-in clients on the local service: a room message reaches the
// other client once, a private message gets its unread count and read mark,
// older history pages back without gaps or copies, and pushes of the service
// are applied as they arrive.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/app_harness.hpp"
#include "protocol/time_text.hpp"
#include "two_clients.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using CM = protocol::ClientMessage;

// The numeric ids matter: the clients see account 1 as "db-1" (Ada, client a) and account 2 as
// "db-2" (Brook, client b), and the tests below use those forms. SeededHistory parses this text
// and adds messages to it, so it must stay a valid JSON object.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "password": "secret-brook"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada"}, {"id": 2, "name": "Other", "owner": "ada"}]
})";

class TwoClients : public test::TwoClientsTest {
protected:
    std::string seed_text() const override { return k_seed; }
};

TEST_F(TwoClients, ARoomMessageArrivesOnceWithItsSenderAndTime) {
    a->app.join_room(1, std::nullopt);
    b->app.join_room(1, std::nullopt);
    ASSERT_TRUE(until([&] { return a->app.joined_room == 1 && b->app.joined_room == 1; }));
    // The message is checked for the sender's name later, so B must first know that "db-1" is Ada.
    ASSERT_TRUE(until([&] { return b->app.who("db-1").first == "Ada Lovelace"; })) << "B knows who is present";

    // One second of slack here, and again at the upper bound, keeps rounding in the timestamp text
    // from failing the comparison.
    auto before = std::chrono::system_clock::now() - 1s;
    a->app.net.ws(CM{CM::Chat{"Hello, Brook", std::nullopt}});
    ASSERT_TRUE(until([&] { return !a->app.room_msgs.empty() && !b->app.room_msgs.empty(); }));
    pump_for(300ms);  // a moment for any second copy to show
    ASSERT_EQ(b->app.room_msgs.size(), 1u);
    const Msg& got = b->app.room_msgs[0];
    EXPECT_EQ(got.text, "Hello, Brook");
    EXPECT_EQ(got.sender_id, "db-1");
    EXPECT_EQ(got.sender_name, "Ada Lovelace");
    EXPECT_FALSE(got.mine);
    auto at = protocol::parse_rfc3339(got.ts);
    ASSERT_TRUE(at) << got.ts;
    EXPECT_GE(*at, before);
    EXPECT_LE(*at, std::chrono::system_clock::now() + 1s);
    EXPECT_EQ(a->app.room_msgs.size(), 1u);
    EXPECT_TRUE(a->app.room_msgs[0].mine);
    // Both sides must hold the line under one id; only the `mine` flag differs between them.
    EXPECT_EQ(a->app.room_msgs[0].id, got.id);

    // A page for a room that is not open is dropped; a typing signal behind it shows it was read.
    svc->push_user("db-2", R"({"type":"RoomHistory","room_id":2,"messages":[],"has_more":false})");
    svc->push_user("db-2", R"({"type":"Typing","from":"db-1","name":"Ada Lovelace","room_id":1})");
    ASSERT_TRUE(until([&] { return !b->app.room_typers.empty(); }));
    EXPECT_EQ(b->app.room_msgs.size(), 1u);
    // Only the fake clock moves. expire_typers takes the time as an argument, so five seconds pass
    // without waiting.
    b->ctx.instant += 5s;
    b->app.expire_typers(b->ctx.instant);
    EXPECT_TRUE(b->app.room_typers.empty()) << "typing indicators expire";

    svc->push_user("db-1", R"({"type":"SendRejected","reason":"rate_limited"})");
    ASSERT_TRUE(until([&] { return a->app.toast.has_value(); }));
    EXPECT_EQ(a->app.toast->text, "Sending too fast — message was not sent.");
}

TEST_F(TwoClients, APrivateMessageCountsUnreadUntilReadAndIsConfirmedWithoutACopy) {
    a->app.open_pm("db-2");
    // The local copy a send makes, under its client-made id.
    const std::string id = "d-1-1";
    // The line goes straight into pm_msgs under the same id the command carries, so when the
    // service confirms it the client has something to match instead of adding a second line.
    a->app.pm_msgs["db-2"].push_back(Msg::now(id, "db-1", "Ada Lovelace", "", "Are you there?", {}, std::nullopt, true));
    a->app.net.ws(CM{CM::PrivateChat{"db-2", "Are you there?", id, std::nullopt}});

    ASSERT_TRUE(until([&] {
        auto it = std::find_if(b->app.contacts.begin(), b->app.contacts.end(),
                               [](const Contact& c) { return c.peer_id == "db-1"; });
        return it != b->app.contacts.end() && it->unread == 1;
    }));
    // The test never writes last_ts itself, so a filled value marks the point after which a
    // duplicate line would already have shown.
    ASSERT_TRUE(until([&] { return a->app.contact_mut("db-2").last_ts.size() > 0; })) << "confirmation arrived";
    EXPECT_EQ(a->app.pm_msgs["db-2"].size(), 1u) << "the confirmation adds no second line";
    EXPECT_EQ(a->app.contact_mut("db-2").preview, "Are you there?");
    ASSERT_EQ(b->app.pm_msgs["db-1"].size(), 1u);
    EXPECT_EQ(b->app.pm_msgs["db-1"][0].id, id);
    EXPECT_EQ(b->app.contacts[0].preview, "Are you there?");

    b->app.open_pm("db-1");
    // The count drops at once, before any answer is pumped in; the service learns of it separately
    // through the frame awaited next.
    EXPECT_EQ(b->app.contact_mut("db-1").unread, 0u);
    auto mark = svc->wait_frame([](const auto& f) { return f.user == "db-2" && f.text.find("MarkPrivateRead") != std::string::npos; },
                                5s);
    ASSERT_TRUE(mark);
    EXPECT_NE(mark->text.find("db-1"), std::string::npos);
}

TEST_F(TwoClients, AMessageArrivingWhileTheUnreadSummaryIsOnItsWayKeepsItsCount) {
    // A summary the service took before the message, answered after it.
    svc->script_next("GET /unread", {.body = R"({"total":0,"rooms":[],"dms":[]})", .delay = 2s});
    // The scripted answer must be in place before this request. Its two-second delay gives the
    // private message time to overtake it.
    b->app.ask_unread();
    a->app.net.ws(CM{CM::PrivateChat{"db-2", "Still there?", "d-1-1", std::nullopt}});
    ASSERT_TRUE(until([&] { return b->app.contact_mut("db-1").unread == 1; }));
    // Guards the test itself: had the summary landed first, the final count would prove nothing
    // about a late one.
    ASSERT_FALSE(summed_up(*b)) << "the message came first";
    ASSERT_TRUE(until([&] { return summed_up(*b); }));
    // The late summary lists no private conversations, yet it must not wipe the count of 1 that
    // the newer message made.
    EXPECT_EQ(b->app.contact_mut("db-1").unread, 1u);
}

// The room of the fixture with 500 lines of history, one a second.
class SeededHistory : public TwoClients {
protected:
    std::string seed_text() const override {
        auto seed = nlohmann::json::parse(k_seed);
        auto& lines = seed["messages"] = nlohmann::json::array();
        for (int i = 0; i < 500; ++i)
            lines.push_back({{"room", 1},
                             {"from", i % 3 ? "ada" : "brook"},
                             {"text", fmt::format("line {}", i)},
                             {"ts", fmt::format("2026-12-01T10:{:02}:{:02}+00:00", i / 60, i % 60)}});
        return seed.dump();
    }
};

TEST_F(SeededHistory, ScrollingBackLoadsEveryLineOnceInOrder) {
    b->app.join_room(1, std::nullopt);
    ASSERT_TRUE(until([&] { return b->app.joined_room == 1 && !b->app.room_msgs.empty(); }));
    ASSERT_LT(b->app.room_msgs.size(), 500u) << "the first page is only the latest lines";
    int pages = 0;
    // The first half of older_state says whether older lines remain, the second whether a page is
    // on its way. The cap of 100 ends the loop if the first never turns false.
    while (b->app.older_state().first && pages < 100) {
        b->app.load_older();
        b->app.load_older();  // a second call while the page is on its way asks nothing
        ASSERT_TRUE(b->app.older_state().second);
        ASSERT_TRUE(until([&] { return !b->app.older_state().second; })) << "page " << pages;
        ++pages;
    }
    const auto& got = b->app.room_msgs;
    ASSERT_EQ(got.size(), 500u);
    std::unordered_set<std::string> ids;
    // Comparing the text with its index catches a gap or a wrong order; the id set catches the
    // same message stored twice.
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, fmt::format("line {}", i));
        EXPECT_TRUE(ids.insert(got[i].id).second) << "line " << i << " twice";
    }
    EXPECT_EQ(got[1].mine, false) << "line 1 is Ada's, not Brook's";
    EXPECT_TRUE(got[0].mine);
    EXPECT_FALSE(b->app.older_state().first);
}

}  // namespace
}  // namespace tarnwick::app
