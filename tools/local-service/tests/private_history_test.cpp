// The live answer to GetPrivateHistory: the latest page of the conversation
// as the asker sees it, continued over REST, and what an unknown partner gets.
#include "fixture.hpp"

#include <cstdio>

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;

namespace {

// Sixty lines between ada and brook, alternating, a minute apart, and one
// between brook and cyrus that neither of ada's pages may show.
void talk(local_service::Model& m) {
    for (int i = 0; i < 60; ++i) {
        char ts[32];
        std::snprintf(ts, sizeof ts, "2026-12-20T10:%02d:00Z", i);
        m.private_messages.push_back({"p" + std::to_string(i), ts, i % 2 ? 2 : 1, i % 2 ? 1 : 2,
                                      "line " + std::to_string(i), std::nullopt, false});
    }
    m.private_messages.push_back({"other", "2026-12-20T10:30:30Z", 2, 3, "Not for Ada", std::nullopt, false});
}

std::vector<std::string> ids_of(const json& messages) {
    std::vector<std::string> out;
    for (auto& e : messages) out.push_back(e.at("id").get<std::string>());
    return out;
}

std::vector<std::string> range(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) out.push_back("p" + std::to_string(i));
    return out;
}

TEST_F(ServiceTest, PrivateHistoryAnswersWithTheLatestPageOldestFirstAndOlderPagesFollowOverRest) {
    svc->with_model(talk);
    svc->with_model([](local_service::Model& m) { local_service::toggle_reaction(m, "p59", "👍", 1); });
    auto ada = joined("ada");
    ada->send({{"type", "GetPrivateHistory"}, {"peer_id", "db-2"}});
    auto page = ada->next_of("PrivateHistory");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->at("peer_id"), "db-2");
    EXPECT_EQ(page->at("can_send"), true);
    EXPECT_EQ(page->at("has_more"), true);
    EXPECT_EQ(ids_of(page->at("messages")), range(10, 60));
    const json& last = page->at("messages").back();
    EXPECT_EQ(last.at("sender_id"), "db-2");
    EXPECT_EQ(last.at("recipient_id"), "db-1");
    EXPECT_EQ(last.at("sender_name"), "Brook Mendel");
    EXPECT_EQ(last.at("message"), "line 59");
    EXPECT_EQ(last.at("reactions"), (json::array({{{"emoji", "👍"}, {"user_ids", {"db-1"}}}})));

    auto older = test_client::call(port, "GET", "/pm/db-2/history?before=p10&before_ts=2026-12-20T10:10:00Z", "",
                                   {{"Authorization", "Bearer " + svc->sign_in("ada")}});
    ASSERT_EQ(older.status, 200u) << older.body;
    EXPECT_EQ(ids_of(older.body_json().at("messages")), range(0, 10));
    EXPECT_EQ(older.body_json().at("has_more"), false);
}

TEST_F(ServiceTest, PrivateHistoryIsTheSameConversationFromTheOtherSideAndShowsANewLine) {
    svc->with_model(talk);
    auto ada = joined("ada");
    ada->send({{"type", "PrivateChat"}, {"to", "db-2"}, {"message", "one more"}, {"id", "d-1-1"}, {"reply_to", nullptr}});
    ASSERT_TRUE(ada->next_of("PrivateMessageSent"));
    auto brook = joined("brook");
    brook->send({{"type", "GetPrivateHistory"}, {"peer_id", "db-1"}});
    auto page = brook->next_of("PrivateHistory");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->at("peer_id"), "db-1");
    auto ids = ids_of(page->at("messages"));
    auto want = range(11, 60);
    want.push_back("d-1-1");
    EXPECT_EQ(ids, want);
}

TEST_F(ServiceTest, PrivateHistoryOfAPartnerWithoutAnAccountIsEmptyAndClosed) {
    auto ada = joined("ada");
    for (const char* peer : {"db-99", "guest-7", ""}) {
        SCOPED_TRACE(peer);
        ada->send({{"type", "GetPrivateHistory"}, {"peer_id", peer}});
        auto page = ada->next_of("PrivateHistory");
        ASSERT_TRUE(page);
        EXPECT_EQ(*page, (json{{"type", "PrivateHistory"}, {"peer_id", peer}, {"messages", json::array()},
                               {"can_send", false}, {"has_more", false}}));
    }
    // Without a partner there is nothing to answer; the connection goes on.
    ada->send({{"type", "GetPrivateHistory"}, {"peer_id", 2}});
    ada->send({{"type", "Ping"}});
    EXPECT_EQ(ada->next(), (json{{"type", "Pong"}}));
}

}  // namespace
