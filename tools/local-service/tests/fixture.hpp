// A small seeded service on a free port, shared by the service's tests.
#pragma once

#include "seed.hpp"
#include "service.hpp"
#include "test_client.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace fixture {

using local_service::json;
using namespace std::chrono_literals;

// Few hash rounds: the tests sign in often and the strength is not under test.
constexpr int test_hash_iterations = 1000;

inline const char* seed_text = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada", "role": "admin"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"},
    {"id": 3, "name": "Cyrus Vance", "username": "cyrus", "password": "secret-cyrus"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada"},
    {"id": 2, "name": "Core", "is_private": true, "owner": "ada", "members": ["brook"]},
    {"id": 3, "name": "Club", "is_private": true, "password": "open-sesame", "owner": "ada"}
  ],
  "messages": [
    {"room": 1, "from": "ada", "id": "m-a", "ts": "2026-12-20T09:00:00Z", "text": "Hello all"},
    {"room": 1, "from": "brook", "id": "m-b", "ts": "2026-12-20T09:01:00Z", "text": "Hi Ada", "reply_to": "m-a"}
  ]
})";

inline local_service::Model model() {
    auto m = local_service::model_from_seed_text(seed_text, test_hash_iterations);
    EXPECT_TRUE(m) << m.error;
    return std::move(*m);
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        svc = std::make_unique<local_service::Service>(model());
        auto p = svc->start(0);
        ASSERT_TRUE(p) << p.error;
        port = *p;
    }

    // A live connection that has announced itself, with its Connected, Users
    // and RecentConversations read.
    std::unique_ptr<test_client::Ws> joined(const std::string& username) {
        auto ws = test_client::Ws::open(port, svc->sign_in(username));
        EXPECT_TRUE(ws->is_open());
        auto connected = ws->next_of("Connected");
        EXPECT_TRUE(connected);
        ws->send({{"type", "Join"}, {"name", username}});
        EXPECT_TRUE(ws->next_of("Users"));
        EXPECT_TRUE(ws->next_of("RecentConversations"));
        return ws;
    }

    std::unique_ptr<local_service::Service> svc;
    uint16_t port = 0;
};

}  // namespace fixture
