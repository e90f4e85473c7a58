// The local service reads what the writer writes: each client kind the
// service understands is written by our writer and answered by the service's
// own reader, with the fields it carried.
#include "protocol/client_message.hpp"

#include "live.hpp"
#include "seed.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

using M = ClientMessage;
using nlohmann::json;

struct Recorder : local_service::LiveConn {
    std::vector<json> frames;
    void send(std::string frame) override { frames.push_back(json::parse(frame)); }
    void close() override {}
    void stall(bool) override {}
};

constexpr const char* seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada", "username": "ada", "password": "pw-ada-1"},
    {"id": 2, "name": "Brook", "username": "brook", "password": "pw-brook-2"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada"},
    {"id": 3, "name": "Club", "is_private": true, "password": "open-sesame", "owner": "ada"}
  ],
  "messages": [{"room": 1, "from": "ada", "id": "m-a", "ts": "2026-12-20T09:00:00Z", "text": "Hello all"}]
})";

class ServiceReadsClientMessages : public ::testing::Test {
protected:
    void SetUp() override {
        auto m = local_service::model_from_seed_text(seed, 1000);
        ASSERT_TRUE(m) << m.error;
        model = std::move(*m);
        conn = std::make_shared<Recorder>();
        conn->id = 1;
        conn->account = 2;
        local_service::open_connection(model, hub, conn);
        conn->frames.clear();
    }

    // Sends the message as our writer writes it; gives the answers of the given type.
    std::vector<json> send(const ClientMessage& message, std::string_view answer_type) {
        conn->frames.clear();
        local_service::client_frame(model, hub, *conn, to_json_text(message));
        std::vector<json> answers;
        for (const auto& f : conn->frames)
            if (f.value("type", "") == answer_type) answers.push_back(f);
        return answers;
    }

    local_service::Model model;
    local_service::Hub hub;
    std::shared_ptr<Recorder> conn;
};

TEST_F(ServiceReadsClientMessages, EveryKindItKnowsComesBackWithItsFields) {
    EXPECT_EQ(send(M::Join{"Brook"}, "Users").size(), 1u);
    EXPECT_TRUE(conn->joined);
    EXPECT_EQ(send(M::Ping{}, "Pong").size(), 1u);

    // A null password is no password; a text one is read and checked.
    auto refused = send(M::JoinRoom{3, std::nullopt}, "RoomJoinError");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["reason"], "This room needs a password.");
    auto unknown = send(M::JoinRoom{-5, std::nullopt}, "RoomJoinError");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0]["reason"], "That room does not exist.");
    auto joined = send(M::JoinRoom{3, "open-sesame"}, "RoomJoinSuccess");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0]["room_id"], 3);

    EXPECT_EQ(send(M::LeaveRoom{}, "RoomLeft").size(), 1u);
    EXPECT_FALSE(conn->room);
    ASSERT_EQ(send(M::JoinRoom{1, std::nullopt}, "RoomJoinSuccess").size(), 1u);

    // Escaped text and the optional reply both survive the trip.
    auto chat = send(M::Chat{"  say \"hi\"\\ now\n\t\u00e9 😀 ", "m-a"}, "UserChat");
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0]["message"], "say \"hi\"\\ now\n\t\u00e9 😀");
    EXPECT_EQ(chat[0]["reply_to"]["id"], "m-a");
    auto plain = send(M::Chat{"no reply", std::nullopt}, "UserChat");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_FALSE(plain[0].contains("reply_to"));

    // The client's own id comes back in the confirmation.
    std::uint64_t counter = 0;
    const auto id = next_message_id(counter, 1766300000000);
    auto sent = send(M::PrivateChat{"db-1", "hello", id, std::nullopt}, "PrivateMessageSent");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["id"], id);
    EXPECT_EQ(sent[0]["to"], "db-1");
    EXPECT_EQ(sent[0]["message"], "hello");
}

}  // namespace
}  // namespace tarnwick::protocol
