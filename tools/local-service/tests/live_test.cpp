// The live connection over a real WebSocket: greeting, presence, rooms,
// room chat fan-out, private messages, and frames that do not read.
#include "fixture.hpp"

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;

namespace {

TEST_F(ServiceTest, ConnectionIsGreetedWithItsChatIdAndJoinListsPresentUsers) {
    // Opened by hand because joined() would already have read the greeting and the user list.
    auto ws = Ws::open(port, svc->sign_in("brook"));
    ASSERT_TRUE(ws->is_open());
    // next() takes whatever comes first, so the greeting has to be the very first message.
    auto hello = ws->next();
    ASSERT_TRUE(hello);
    // The chat id is "db-" and the account's id, here 2. Comparing whole objects also rules out
    // extra fields.
    EXPECT_EQ(*hello, (json{{"type", "Connected"}, {"your_id", "db-2"}}));
    ws->send({{"type", "Join"}, {"name", "Brook Mendel"}});
    auto users = ws->next_of("Users");
    ASSERT_TRUE(users);
    ASSERT_EQ(users->at("users").size(), 1u);
    const json& me = users->at("users")[0];
    EXPECT_EQ(me.at("id"), "db-2");
    EXPECT_EQ(me.at("name"), "Brook Mendel");
    // The seed gives Brook no role, so this is the default.
    EXPECT_EQ(me.at("role"), "user");
    EXPECT_EQ(me.at("username"), "brook");
}

TEST_F(ServiceTest, TheFirstJoinListsTheRecentConversationsNewestFirst) {
    // The first two lines are both between Ada and Brook and make one conversation, shown by its
    // 10:00 line. Cyrus's 09:30 line comes second, although it is later than Brook's 09:00 one.
    // The newest line of all is between Brook and Cyrus and must not appear in Ada's list.
    svc->with_model([](local_service::Model& m) {
        m.private_messages.push_back({"p1", "2026-12-20T09:00:00Z", 2, 1, "Tea at four?", std::nullopt, false});
        m.private_messages.push_back({"p2", "2026-12-20T10:00:00Z", 1, 2, "Yes, see you", std::nullopt, false});
        m.private_messages.push_back({"p3", "2026-12-20T09:30:00Z", 3, 1, "Hello", std::nullopt, false});
        m.private_messages.push_back({"p4", "2026-12-20T11:00:00Z", 2, 3, "Not Ada's", std::nullopt, false});
    });
    auto ws = Ws::open(port, svc->sign_in("ada"));
    ASSERT_TRUE(ws->next_of("Connected"));
    ws->send({{"type", "Join"}, {"name", "Ada"}});
    auto recent = ws->next_of("RecentConversations");
    ASSERT_TRUE(recent);
    const json& list = recent->at("conversations");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].at("peer_id"), "db-2");
    EXPECT_EQ(list[0].at("peer_name"), "Brook Mendel");
    EXPECT_EQ(list[0].at("last_message"), "Yes, see you");
    EXPECT_EQ(list[1].at("peer_id"), "db-3");
    ws->send({{"type", "Join"}, {"name", "Ada"}});
    // The ping marks the end of what the second Join causes: a repeated list would arrive before
    // the Pong.
    ws->send({{"type", "Ping"}});
    ASSERT_TRUE(ws->next_of("Users"));
    auto after = ws->next();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->value("type", ""), "Pong") << "the list comes only on the first Join";
}

TEST_F(ServiceTest, OthersHearUserJoinedAndUserLeft) {
    // Ada has to be there first, or she would not hear Brook arrive.
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto came = ada->next_of("UserJoined");
    ASSERT_TRUE(came);
    EXPECT_EQ(came->at("user").at("id"), "db-2");
    EXPECT_EQ(came->at("user").at("name"), "Brook Mendel");
    brook.reset();  // closes the socket
    auto gone = ada->next_of("UserLeft");
    ASSERT_TRUE(gone);
    // The notice holds the id alone, so a client must look the name up in what it already knows.
    EXPECT_EQ(*gone, (json{{"type", "UserLeft"}, {"id", "db-2"}}));
}

TEST_F(ServiceTest, PingIsAnsweredWithPong) {
    auto ws = joined("ada");
    ws->send({{"type", "Ping"}});
    EXPECT_EQ(ws->next(), (json{{"type", "Pong"}}));
}

TEST_F(ServiceTest, JoinRoomSucceedsOrSaysWhyNot) {
    struct Case { const char* user; json join; std::optional<std::string> refusal; };
    // Core has no password, so members get in and others are told it is invite-only, while Club
    // can be entered with its password. The id "1" is text and is not read as a number. 4294967297
    // is 2^32 + 1: cut to 32 bits it would become 1 and open General.
    const Case cases[] = {
        {"cyrus", {{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}}, std::nullopt},
        {"brook", {{"type", "JoinRoom"}, {"room_id", 2}, {"password", nullptr}}, std::nullopt},
        {"cyrus", {{"type", "JoinRoom"}, {"room_id", 2}, {"password", nullptr}}, "This room is invite-only."},
        {"cyrus", {{"type", "JoinRoom"}, {"room_id", 3}, {"password", nullptr}}, "This room needs a password."},
        {"cyrus", {{"type", "JoinRoom"}, {"room_id", 3}, {"password", "guess"}}, "Wrong password."},
        {"cyrus", {{"type", "JoinRoom"}, {"room_id", 3}, {"password", "open-sesame"}}, std::nullopt},
        {"cyrus", {{"type", "JoinRoom"}, {"room_id", 99}, {"password", nullptr}}, "That room does not exist."},
        {"cyrus", {{"type", "JoinRoom"}, {"room_id", "1"}, {"password", nullptr}}, "That room does not exist."},
        {"cyrus", {{"type", "JoinRoom"}, {"room_id", 4294967297LL}, {"password", nullptr}}, "That room does not exist."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.join.dump());
        // The connection is new for each case, but the service keeps its state across them, so the
        // refusals for Club stand before the join that succeeds.
        auto ws = joined(c.user);
        ws->send(c.join);
        auto answer = ws->next();
        ASSERT_TRUE(answer);
        if (c.refusal) {
            EXPECT_EQ(*answer, (json{{"type", "RoomJoinError"}, {"reason", *c.refusal}}));
            // A refusal is a single message, with no history to read after it.
            continue;
        }
        EXPECT_EQ(answer->at("type"), "RoomJoinSuccess");
        EXPECT_EQ(answer->at("room_id"), c.join["room_id"]);
        EXPECT_TRUE(answer->at("is_private").is_boolean());
        // Read with next(), which fixes the order: first the success, then the history.
        auto history = ws->next();
        ASSERT_TRUE(history);
        EXPECT_EQ(history->at("type"), "RoomHistory");
        EXPECT_EQ(history->at("room_id"), c.join["room_id"]);
        EXPECT_EQ(history->at("has_more"), false);
    }
}

TEST_F(ServiceTest, RoomHistoryCarriesSeededLinesAsChatEntries) {
    auto ws = joined("cyrus");
    ws->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
    auto history = ws->next_of("RoomHistory");
    ASSERT_TRUE(history);
    const json& lines = history->at("messages");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("id"), "m-a");
    EXPECT_EQ(lines[0].at("ts"), "2026-12-20T09:00:00Z");
    EXPECT_EQ(lines[0].at("sender_id"), "db-1");
    EXPECT_EQ(lines[0].at("sender_name"), "Ada Lovelace");
    EXPECT_EQ(lines[0].at("sender_role"), "admin");
    EXPECT_EQ(lines[0].at("message"), "Hello all");
    EXPECT_EQ(lines[0].at("files"), json::array());
    EXPECT_EQ(lines[0].at("reactions"), json::array());
    EXPECT_EQ(lines[0].at("edited"), false);
    EXPECT_EQ(lines[0].at("deleted"), false);
    // A line that quotes nothing leaves the field out instead of sending null.
    EXPECT_FALSE(lines[0].contains("reply_to"));
    // The seed stores just the id "m-a"; the name and the excerpt are looked up from the quoted
    // line.
    EXPECT_EQ(lines[1].at("reply_to"), (json{{"id", "m-a"}, {"sender_name", "Ada Lovelace"}, {"excerpt", "Hello all"}}));
}

TEST_F(ServiceTest, ChatReachesEveryoneInTheRoomAsUserChat) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto cyrus = joined("cyrus");
    for (auto* ws : {ada.get(), brook.get()}) {
        ws->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
        // Waiting for the history makes sure both are in the room before Ada writes. Otherwise her
        // line could be handled before Brook's join and miss him.
        ASSERT_TRUE(ws->next_of("RoomHistory"));
    }
    // The spaces around the text are there to be trimmed; the copies below arrive without them.
    ada->send({{"type", "Chat"}, {"message", "  Lunch at noon?  "}, {"reply_to", "m-b"}});
    json expected_reply = {{"id", "m-b"}, {"sender_name", "Brook Mendel"}, {"excerpt", "Hi Ada"}};
    std::string line_id;
    for (auto* ws : {ada.get(), brook.get()}) {
        auto chat = ws->next_of("UserChat");
        ASSERT_TRUE(chat);
        // In this message "id" is the sender, and the line's own id is in "message_id".
        EXPECT_EQ(chat->at("id"), "db-1");
        EXPECT_EQ(chat->at("message"), "Lunch at noon?");
        EXPECT_EQ(chat->at("reply_to"), expected_reply);
        ASSERT_TRUE(chat->at("message_id").is_string());
        // The first reader's id is remembered and the second's compared with it, so both know the
        // line by the same id in later edits or replies.
        if (line_id.empty()) line_id = chat->at("message_id");
        EXPECT_EQ(chat->at("message_id"), line_id);
    }
    // Cyrus is in no room: the next thing he hears is the answer to his own ping.
    cyrus->send({{"type", "Ping"}});
    auto next = cyrus->next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->at("type"), "Pong");
    // The line is kept: a later join sees it in the history.
    cyrus->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
    auto history = cyrus->next_of("RoomHistory");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->at("messages").back().at("id"), line_id);
}

TEST_F(ServiceTest, TypingReachesTheOthersInTheRoomOrThePartnerWithTheAccountsName) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto cyrus = joined("cyrus");
    for (auto* ws : {ada.get(), brook.get()}) {
        ws->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
        ASSERT_TRUE(ws->next_of("RoomHistory"));
    }
    // These two notices are read away here, because Ada's next message is later expected to be the
    // Pong.
    ASSERT_TRUE(ada->next_of("UserJoined")) << "Brook came into the room after her";
    ASSERT_TRUE(ada->next_of("RoomMembersChanged")) << "Brook became one of its members";
    // The name sent along is false on purpose: the others must see the account's own name.
    ada->send({{"type", "Typing"}, {"name", "Someone Else"}});
    EXPECT_EQ(brook->next_of("Typing"),
              (json{{"type", "Typing"}, {"from", "db-1"}, {"name", "Ada Lovelace"}, {"room_id", 1}}));
    // With "to" the notice goes to one partner even though Ada is still in a room, and it carries
    // no room_id.
    ada->send({{"type", "Typing"}, {"to", "db-3"}});
    EXPECT_EQ(cyrus->next_of("Typing"), (json{{"type", "Typing"}, {"from", "db-1"}, {"name", "Ada Lovelace"}}));
    // Neither the sender nor anyone outside the room hears the room's notice.
    for (auto* ws : {ada.get(), cyrus.get()}) {
        // Messages arrive in order, so a stray typing notice would come before this Pong.
        ws->send({{"type", "Ping"}});
        auto next = ws->next();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->at("type"), "Pong");
    }
}

TEST_F(ServiceTest, ChatOutsideARoomIsRejected) {
    auto ws = joined("ada");
    ws->send({{"type", "Chat"}, {"message", "anyone?"}, {"reply_to", nullptr}});
    // The sender gets a reason a client can act on, instead of silence.
    EXPECT_EQ(ws->next(), (json{{"type", "SendRejected"}, {"reason", "not_in_room"}}));
}

TEST_F(ServiceTest, PrivateChatIsConfirmedToTheSenderAndDeliveredToThePartner) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    // The client makes up this id, and both sides must get it back unchanged, so the sender can
    // match the echo with the copy already on screen.
    ada->send({{"type", "PrivateChat"}, {"to", "db-2"}, {"message", "psst"}, {"id", "d-1766300000000-7"},
               {"reply_to", nullptr}});
    auto sent = ada->next_of("PrivateMessageSent");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->at("to"), "db-2");
    EXPECT_EQ(sent->at("id"), "d-1766300000000-7");
    EXPECT_EQ(sent->at("message"), "psst");
    EXPECT_EQ(sent->at("files"), json::array());
    EXPECT_TRUE(sent->at("ts").is_string());
    auto got = brook->next_of("UserPrivateMessage");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->at("from"), "db-1");
    EXPECT_EQ(got->at("id"), "d-1766300000000-7");
    EXPECT_EQ(got->at("message"), "psst");
    // Both sides get the same time, so the line sorts alike in both windows.
    EXPECT_EQ(got->at("ts"), sent->at("ts"));
}

TEST_F(ServiceTest, LiveConnectionNeedsAValidToken) {
    std::string good = svc->sign_in("ada");
    // No token, an unknown one, and a real one with a character added, which catches a check that
    // compares just the beginning.
    for (std::string token : {std::string(), std::string("nope"), good + "0"}) {
        SCOPED_TRACE(token);
        auto ws = Ws::open(port, token);
        EXPECT_FALSE(ws->is_open());
        // The refusal comes as a plain HTTP status in place of the upgrade, so the socket is never
        // opened.
        EXPECT_EQ(ws->status, 401u);
    }
    // The untouched token still opens a connection, so the refusals above were about the tokens.
    EXPECT_TRUE(Ws::open(port, good)->is_open());
}

TEST_F(ServiceTest, FramesThatDoNotReadAreIgnoredAndTheConnectionStays) {
    auto ws = joined("ada");
    // These fail at different depths: text that is not JSON, JSON that is no object, a missing,
    // numeric or unknown type, known types with a field of the wrong kind, and an object cut off
    // before its closing brace.
    for (const char* frame : {"not json", "[\"Ping\"]", "{}", "{\"type\":5}", "{\"type\":\"NoSuchKind\"}",
                              "{\"type\":\"Chat\",\"message\":5}", "{\"type\":\"PrivateChat\",\"to\":7}",
                              "{\"type\":\"Chat\",\"message\":\"x\""})
        ws->send_text(frame);
    ws->send({{"type", "Ping"}});
    // The Pong being the very next message shows that none of the bad frames got an answer.
    EXPECT_EQ(ws->next(), (json{{"type", "Pong"}}));
    // The log counts what clients send; the service's own messages, such as the greeting, are not
    // among the ten.
    EXPECT_EQ(svc->frames().size(), 10u);  // the Join, the eight bad ones and the ping, all logged
}

}  // namespace
