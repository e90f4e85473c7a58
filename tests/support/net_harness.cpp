/*
 * Starts a local service and a network client together and drives them as a test would: commands
 * are sent, then the client's events are polled. Polled events wait in queued_ until a call
 * consumes them, and each consumed event is also copied to seen_. Failed expectations are recorded
 * without stopping the test, so the sign-in and connect helpers still return a value, empty or 0.
 */
#include "support/net_harness.hpp"

#include "support/patience.hpp"

#include "seed.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace tarnwick::test {

local_service::Model net_model() {
    static const char* seed = R"({
      "accounts": [
        {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada", "role": "admin"},
        {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
      ],
      "rooms": [{"id": 1, "name": "General", "owner": "ada"}]
    })";
    auto m = local_service::model_from_seed_text(seed, 1000);
    EXPECT_TRUE(m) << m.error;
    return std::move(*m);
}

net::Timing fast_timing() {
    net::Timing t;
    t.locate = 1500ms;
    t.request = 3000ms;
    t.stall = 2000ms;
    t.http_connect = 2000ms;
    t.ws_connect = 2000ms;
    t.keep_alive = 200ms;
    t.silence = 600ms;
    t.backoff_unit = 20ms;
    return t;
}

NetHarness::NetHarness(net::Timing timing, local_service::Options options)
    : svc_(std::make_unique<local_service::Service>(net_model(), std::move(options))),
      net_(net::Net::start([] {}, timing)) {
    auto port = svc_->start(0);
    EXPECT_TRUE(port) << port.error;
}

NetHarness::~NetHarness() {
    // The service is torn down while net_ still exists; net_ itself goes after this body.
    net_.send(net::NetCommand{net::NetCommand::Logout{}});
    svc_.reset();
}

// Events passed over on the way are consumed: waiting for A and then B fails if B came first.
// Those behind the match stay queued for the next call. The clock is checked after draining, so
// what has already arrived is looked at even when the time is up.
std::optional<net::NetEvent> NetHarness::next_matching(const std::function<bool(const net::NetEvent&)>& match,
                                                       std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + patient(limit);
    for (;;) {
        for (auto& e : net_.poll()) queued_.push_back(std::move(e));
        while (!queued_.empty()) {
            net::NetEvent e = std::move(queued_.front());
            queued_.erase(queued_.begin());
            seen_.push_back(e);
            if (match(e)) return e;
        }
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(2ms);
    }
}

// Waits the whole of `d` rather than stopping at the first event, and also returns what
// next_matching() left queued.
std::vector<net::NetEvent> NetHarness::gather(std::chrono::milliseconds d) {
    std::vector<net::NetEvent> out;
    auto until = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < until) {
        for (auto& e : net_.poll()) queued_.push_back(std::move(e));
        std::this_thread::sleep_for(2ms);
    }
    for (auto& e : queued_) {
        seen_.push_back(e);
        out.push_back(std::move(e));
    }
    queued_.clear();
    return out;
}

std::string NetHarness::sign_in(const std::string& login, const std::string& password) {
    net_.send(net::NetCommand{net::NetCommand::Login{base(), login, password}});
    auto in = next<net::NetEvent::LoggedIn>();
    EXPECT_TRUE(in) << "no LoggedIn for " << login;
    return in ? in->token : std::string();
}

std::uint64_t NetHarness::connect_live(const std::string& name) {
    sign_in();
    net_.send(net::NetCommand{net::NetCommand::Connect{name}});
    EXPECT_TRUE(next<net::NetEvent::Connected>());
    // Connected is the client's view; this also waits until the service marks a connection as
    // joined, and its id is the result.
    auto joined = svc_->wait_connection([](const local_service::ConnectionInfo& c) { return c.joined; }, 3s);
    EXPECT_TRUE(joined);
    return joined ? joined->id : 0;
}

}  // namespace tarnwick::test
