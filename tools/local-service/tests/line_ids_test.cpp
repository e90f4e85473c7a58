// Whose lines a private message can touch, over real sockets: a reply quotes
// only a line of its own conversation, and an id a client picks never lands
// on another line, so files, reactions and deletions stay on their own line.
#include "fixture.hpp"

#include <set>

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;

using namespace std::chrono_literals;

namespace {

class LineIds : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // General's first line carries ada's file and brook's reaction, and is pinned;
        // brook has a file of his own to send.
        svc->with_model([](local_service::Model& m) {
            m.files.push_back({70, "plan.pdf", "application/pdf", "PLAN", std::nullopt, 1, 1, "2026-12-20T09:00:00Z"});
            m.files.push_back({71, "mine.txt", "text/plain", "MINE", std::nullopt, 2, std::nullopt, "2026-12-20T09:00:00Z"});
            m.message_files["m-a"] = {70};
            local_service::toggle_reaction(m, "m-a", "👍", 2);
            m.room(1)->pins.push_back("m-a");
        });
        ada = joined("ada");
        brook = joined("brook");
    }

    // Sends a private message and gives the service's echo to its sender.
    json sent(Ws& from, json msg) {
        from.send(msg);
        auto echo = from.next_of("PrivateMessageSent", 10s);
        EXPECT_TRUE(echo) << msg.dump();
        return echo.value_or(json::object());
    }

    static json chat(const char* to, const char* text, json id, json reply_to = nullptr) {
        return {{"type", "PrivateChat"}, {"to", to}, {"message", text}, {"id", id}, {"reply_to", reply_to}};
    }
    static json file(const char* to, json id, json reply_to = nullptr) {
        return {{"type", "PrivateFile"}, {"to", to}, {"file_ids", {71}}, {"message", "see"}, {"id", id},
                {"reply_to", reply_to}};
    }

    // The conversation's history as the reader sees it.
    json history(Ws& reader, const char* peer) {
        reader.send({{"type", "GetPrivateHistory"}, {"peer_id", peer}});
        auto page = reader.next_of("PrivateHistory", 10s);
        EXPECT_TRUE(page);
        return page.value_or(json::object()).value("messages", json::array());
    }

    std::unique_ptr<Ws> ada, brook;
};

TEST_F(LineIds, AReplyQuotesOnlyALineOfItsOwnConversation) {
    const std::string secret = sent(*ada, chat("db-3", "The safe code is 4711", "d-1-1")).at("id");
    const std::string own = sent(*brook, chat("db-1", "Lunch?", "d-2-1")).at("id");
    struct Case {
        const char* what;
        json msg;
        bool quotes;
    };
    const Case cases[] = {
        {"a line between ada and cyrus", chat("db-3", "What did she say?", "d-2-2", secret), false},
        {"the same, with a file", file("db-3", "d-2-3", secret), false},
        {"his own conversation's line", chat("db-1", "Well?", "d-2-4", own), true},
        {"the same, with a file", file("db-1", "d-2-5", own), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json echo = sent(*brook, c.msg);
        EXPECT_EQ(echo.contains("reply_to"), c.quotes) << echo.dump();
        if (c.quotes) {
            EXPECT_EQ(echo["reply_to"].value("excerpt", ""), "Lunch?");
        }
    }
    for (const auto& line : history(*brook, "db-3"))
        EXPECT_FALSE(line.contains("reply_to")) << "the history quotes ada's line: " << line.dump();
}

TEST_F(LineIds, AnIdAClientPicksNeverLandsOnAnotherLine) {
    const std::string adas = sent(*ada, chat("db-3", "For Cyrus only", "d-9-9")).at("id");
    ASSERT_EQ(adas, "d-9-9") << "a free id of the client's is kept, so its copy and the echo meet";

    // Brook names ada's private line and General's pinned line as his own messages' ids.
    std::set<std::string> ids{adas, "m-a", "m-b"};
    for (json msg : {file("db-3", adas), chat("db-3", "mine now", "m-a"), file("db-3", "m-a"), chat("db-3", "again", "d-7-7"),
                     chat("db-3", "and again", "d-7-7")}) {
        const std::string id = sent(*brook, msg).at("id");
        EXPECT_TRUE(ids.insert(id).second) << id << " was given to a second line";
    }
    // An id of the service's own shape ahead of its counter is not taken either.
    std::string ahead;
    svc->with_model([&](local_service::Model& m) { ahead = "p-" + std::to_string(m.next_line); });
    EXPECT_TRUE(ids.insert(sent(*brook, chat("db-3", "early", ahead)).at("id")).second);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(ids.insert(sent(*ada, chat("db-2", "service made", nullptr)).at("id")).second);

    // Brook's reactions and deletions under those ids act on his own lines only.
    auto others_untouched = [&](const char* after) {
        SCOPED_TRACE(after);
        const json ada_cyrus = history(*ada, "db-3");
        ASSERT_EQ(ada_cyrus.size(), 1u);
        EXPECT_EQ(ada_cyrus[0].at("files"), json::array()) << "a file of brook's is on ada's line";
        EXPECT_EQ(ada_cyrus[0].at("reactions"), json::array()) << "a reaction of brook's is on ada's line";
        svc->with_model([](local_service::Model& m) {
            EXPECT_EQ(m.message_files["m-a"], std::vector<int32_t>{70}) << "General's line lost its file";
            EXPECT_EQ(local_service::reactions_json(m, "m-a"), (json::array({{{"emoji", "👍"}, {"user_ids", {"db-2"}}}})))
                << "General's line lost its reaction";
            EXPECT_EQ(m.room(1)->pins, std::vector<std::string>{"m-a"});
        });
    };
    others_untouched("his messages");
    for (const char* type : {"PrivateReaction", "DeletePrivateMessage"}) {
        for (const char* id : {"m-a", "d-9-9"})
            brook->send({{"type", type}, {"to", "db-3"}, {"message_id", id}, {"emoji", "🔥"}});
        brook->send({{"type", "Ping"}});
        ASSERT_TRUE(brook->next_of("Pong", 10s));
        others_untouched(type);
    }
}

}  // namespace
