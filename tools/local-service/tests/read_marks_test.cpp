// Private messages stay unread for their reader until the conversation is
// marked read: the unread summary lists the partner and the recent
// conversations count them, across a new connection, and MarkPrivateRead
// clears both and tells the reader's other connections.
#include "fixture.hpp"

using fixture::json;
using fixture::ServiceTest;

namespace {

json summary_of(uint16_t port, local_service::Service& svc, const std::string& who) {
    auto r = test_client::call(port, "GET", "/unread", "", {{"Authorization", "Bearer " + svc.sign_in(who)}});
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body_json();
}

// Ada's count of unread lines from brook in a fresh connection's recent conversations.
std::optional<int> recent_unread(uint16_t port, local_service::Service& svc) {
    auto ws = test_client::Ws::open(port, svc.sign_in("ada"));
    if (!ws->next_of("Connected")) return std::nullopt;
    ws->send({{"type", "Join"}, {"name", "ada"}});
    auto recent = ws->next_of("RecentConversations");
    if (!recent) return std::nullopt;
    for (const auto& c : recent->at("conversations"))
        if (c.at("peer_id") == "db-2") return c.at("unread_count").get<int>();
    return std::nullopt;
}

TEST_F(ServiceTest, PrivateMessagesStayUnreadUntilTheConversationIsMarkedRead) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    brook->send({{"type", "PrivateChat"}, {"to", "db-1"}, {"message", "one"}, {"id", "d-2-1"}, {"reply_to", nullptr}});
    brook->send({{"type", "PrivateChat"}, {"to", "db-1"}, {"message", "two"}, {"id", "d-2-2"}, {"reply_to", nullptr}});
    ASSERT_TRUE(ada->next_of("UserPrivateMessage"));
    ASSERT_TRUE(ada->next_of("UserPrivateMessage"));

    const json unread = summary_of(port, *svc, "ada");
    EXPECT_EQ(unread.at("dms"), json::array({"db-2"}));
    EXPECT_EQ(unread.at("total"), 2);
    EXPECT_EQ(recent_unread(port, *svc), 2);
    EXPECT_EQ(summary_of(port, *svc, "brook").at("dms"), json::array()) << "the sender's own lines are read";

    auto other = joined("ada");  // ada's second client
    ada->send({{"type", "MarkPrivateRead"}, {"peer_id", "db-2"}});
    auto told = other->next_of("PrivateRead");
    ASSERT_TRUE(told) << "the other client is not told";
    EXPECT_EQ(told->at("peer_id"), "db-2");
    EXPECT_EQ(summary_of(port, *svc, "ada").at("dms"), json::array());
    EXPECT_EQ(summary_of(port, *svc, "ada").at("total"), 0);
    EXPECT_EQ(recent_unread(port, *svc), 0);
}

}  // namespace
