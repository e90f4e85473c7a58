// The live connection's limits against real sockets: a server that stops
// reading, a greeting that cannot go out, messages over the cap or the
// budget of values.
#include "net/live.hpp"
#include "net/ws_transport.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/net_harness.hpp"

#include <algorithm>

namespace tarnwick::net {
namespace {

using test::NetHarness;
using namespace std::chrono_literals;
using E = NetEvent;
using C = NetCommand;
using M = protocol::ClientMessage;

// More than the socket buffers of both ends hold together, so a write of it
// to a peer that never reads cannot finish.
const std::string more_than_the_buffers(32u << 20, 'x');

NetCommand chat(const std::string& text) { return NetCommand{C::Ws{M{M::Chat{text, std::nullopt}}}}; }

// Signed in and connected to a service that reads nothing on this
// connection; the service's id of it.
uint64_t connect_to_a_deaf_service(NetHarness& h) {
    h.sign_in();
    h.svc().stall_new();
    h.net().send(NetCommand{C::Connect{"Ada"}});
    EXPECT_TRUE(h.next<E::Connected>());
    auto conn = h.svc().wait_connection([](const local_service::ConnectionInfo&) { return true; }, 3s);
    EXPECT_TRUE(conn);
    h.svc().stall_new(false);
    return conn ? conn->id : 0;
}

bool is_open(NetHarness& h, uint64_t conn) {
    auto all = h.svc().connections();
    return std::any_of(all.begin(), all.end(), [&](const auto& c) { return c.id == conn; });
}

TEST(LiveLimits, AWriteToAServerThatTakesNothingInDropsTheConnectionAndReconnects) {
    NetHarness h;
    uint64_t deaf = connect_to_a_deaf_service(h);
    h.net().send(chat(more_than_the_buffers));
    auto gone = h.next<E::Disconnected>(5s);
    ASSERT_TRUE(gone) << "the write was left waiting on the server";
    EXPECT_EQ(gone->reason, "sending timed out: the server takes nothing in");
    // Dropped for real (reset, not left half-open), and a fresh one is made.
    EXPECT_TRUE(h.svc().wait_connection([&](const auto& c) { return c.joined && c.id != deaf; }, 5s));
    EXPECT_FALSE(is_open(h, deaf));
}

TEST(LiveLimits, SignOutClosesAConnectionWhoseWriteIsStuck) {
    NetHarness h;
    uint64_t deaf = connect_to_a_deaf_service(h);
    h.net().send(chat(more_than_the_buffers));
    h.net().send(chat("queued behind it"));
    h.net().send(NetCommand{C::Logout{}});
    EXPECT_TRUE(h.svc().wait_connections(0, 5s)) << "the connection outlived the sign-out";
    EXPECT_FALSE(is_open(h, deaf));
    EXPECT_FALSE(h.svc().wait_connections(1, 500ms)) << "no new connection after sign-out";
}

TEST(LiveLimits, SignOutEndsAConnectionAttemptWithoutWaitingForItsLimit) {
    auto timing = test::fast_timing();
    timing.ws_connect = 60s;  // far beyond the waits below
    NetHarness h(timing);
    h.sign_in();
    local_service::Scripted held;
    held.delay = 60s;
    h.svc().script_next("GET /ws", held);
    h.net().send(NetCommand{C::Connect{"Ada"}});
    ASSERT_TRUE(h.svc().wait_request("GET", "/ws", 5s));
    h.net().send(NetCommand{C::Logout{}});
    EXPECT_TRUE(h.svc().wait_hung_up_while_held(1, 5s)) << "the attempt outlived the sign-out";
    EXPECT_FALSE(h.svc().wait_connections(1, 500ms)) << "no connection after sign-out";
}

TEST(LiveLimits, AGreetingThatCannotGoOutReconnectsAtOnceWithoutDisconnected) {
    NetHarness h;
    h.sign_in();
    h.svc().stall_new();
    // The name goes in every Join, so every greeting is too big to go out.
    h.net().send(NetCommand{C::Connect{more_than_the_buffers}});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.next<E::Connected>(5s)) << i;
    for (const auto& e : h.seen()) EXPECT_FALSE(e.is<E::Disconnected>());
    h.net().send(NetCommand{C::Logout{}});
    EXPECT_TRUE(h.svc().wait_connections(0, 2s));
}

TEST(LiveLimits, AMessageOverTheCapEndsTheConnectionBeforeItIsHeld) {
    NetHarness h;
    uint64_t conn = h.connect_live();
    std::string huge = R"({"type":"Unknown","pad":")" + std::string(frame_cap, 'p') + R"("})";
    h.svc().push(conn, huge);
    auto gone = h.next<E::Disconnected>(5s);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->reason, "the server sent a message larger than 2 MiB");
    EXPECT_TRUE(h.next<E::Connected>(5s));
}

TEST(LiveLimits, AMessageOfTooManyValuesIsSkippedAndTheConnectionStays) {
    test::LogCapture log("net");
    NetHarness h;
    uint64_t conn = h.connect_live();
    std::string many = R"({"type":"RoomsChanged","a":[0)";
    for (std::size_t i = 0; i < protocol::max_values; ++i) many += ",0";
    h.svc().push(conn, many + "]}");
    h.svc().push(conn, R"({"type":"Pong"})");
    auto pong = h.next_matching([](const NetEvent& e) {
        auto* p = e.get<E::ServerPush>();
        return p && p->message->get<protocol::ServerMessage::Pong>() != nullptr;
    }, 3s);
    ASSERT_TRUE(pong);
    for (const auto& e : h.seen()) {
        EXPECT_FALSE(e.is<E::Disconnected>());
        if (auto* p = e.get<E::ServerPush>()) {
            EXPECT_EQ(p->message->get<protocol::ServerMessage::RoomsChanged>(), nullptr);
        }
    }
    auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("unparsed server message: RoomsChanged: more than 131072 values") != std::string::npos;
    }));
}

}  // namespace
}  // namespace tarnwick::net
