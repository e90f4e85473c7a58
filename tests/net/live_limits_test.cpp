// The live connection's limits against real sockets: a server that stops
// reading, a greeting that cannot go out, messages over the cap, and what a
// message under it costs.
#include "net/live.hpp"
#include "net/ws_transport.hpp"

#include <gtest/gtest.h>

#include "support/net_harness.hpp"
#include "support/peak_memory.hpp"

#include <algorithm>
#include <thread>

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

TEST(LiveLimits, AGreetingThatCannotGoOutWaitsTheBackOffBeforeTheNextHandshake) {
    auto timing = test::fast_timing();
    timing.silence = 100ms;       // a greeting that cannot go out fails fast
    timing.backoff_unit = 400ms;  // far longer than that, so a skipped wait shows
    NetHarness h(timing);
    h.sign_in();
    h.svc().stall_new();
    // The name goes in every Join, so every greeting is too big to go out.
    h.net().send(NetCommand{C::Connect{more_than_the_buffers}});
    constexpr int handshakes = 4;
    for (int i = 0; i < handshakes; ++i) {
        ASSERT_TRUE(h.next<E::Connected>(5s)) << i;
        auto gone = h.next<E::Disconnected>(5s);
        ASSERT_TRUE(gone) << i;
        EXPECT_EQ(gone->reason, "sending timed out: the server takes nothing in");
    }
    std::vector<std::chrono::steady_clock::time_point> at;
    for (const auto& r : h.svc().requests())
        if (r.method == "GET" && r.path == "/ws") at.push_back(r.at);
    ASSERT_GE(at.size(), std::size_t{handshakes});
    // Each attempt waits one unit more than the one before: the connections
    // never served, so they count as failed attempts.
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], timing.backoff_unit * static_cast<int>(i)) << "handshake " << i;
    h.net().send(NetCommand{C::Logout{}});
    EXPECT_TRUE(h.svc().wait_connections(0, 5s));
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

// A server that answers every handshake at once with a message over the
// cap, so the reading ends while the greeting is still going out (the name
// in it makes it long to write): each next handshake still waits the
// back-off.
TEST(LiveLimits, AServerSendingTooMuchAtEveryHandshakeIsTriedAgainOnlyAfterTheBackOff) {
    auto timing = test::fast_timing();
    timing.backoff_unit = 300ms;  // far longer than a handshake here, so a skipped wait shows
    NetHarness h(timing);
    h.sign_in();
    h.svc().greet_new(R"({"type":"Unknown","pad":")" + std::string(frame_cap, 'p') + R"("})");
    h.net().send(NetCommand{C::Connect{more_than_the_buffers}});
    constexpr int handshakes = 4;
    for (int i = 0; i < handshakes; ++i) ASSERT_TRUE(h.next<E::Connected>(10s)) << "handshake " << i;
    std::vector<std::chrono::steady_clock::time_point> at;
    for (const auto& r : h.svc().requests())
        if (r.method == "GET" && r.path == "/ws") at.push_back(r.at);
    ASSERT_GE(at.size(), std::size_t{handshakes});
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], timing.backoff_unit) << "handshake " << i;
    h.net().send(NetCommand{C::Logout{}});
    EXPECT_TRUE(h.svc().wait_connections(0, 5s));
}

// A server that takes every handshake and the greeting, then sends a
// message over the cap: each connection fails at once, so the waits grow as
// for refused attempts, and the reason is said each time.
TEST(LiveLimits, ConnectionsThatFailRightAfterTheGreetingAreTriedEverMoreSlowly) {
    auto timing = test::fast_timing();
    timing.backoff_unit = 150ms;
    NetHarness h(timing);
    h.sign_in();
    h.svc().greet_new(R"({"type":"Unknown","pad":")" + std::string(frame_cap, 'p') + R"("})");
    h.net().send(NetCommand{C::Connect{"Ada"}});
    constexpr int handshakes = 5;
    for (int i = 0; i < handshakes; ++i) {
        ASSERT_TRUE(h.next<E::Connected>(10s)) << "handshake " << i;
        auto gone = h.next<E::Disconnected>(10s);
        ASSERT_TRUE(gone) << "handshake " << i;
        EXPECT_EQ(gone->reason, "the server sent a message larger than 2 MiB");
    }
    std::vector<std::chrono::steady_clock::time_point> at;
    for (const auto& r : h.svc().requests())
        if (r.method == "GET" && r.path == "/ws") at.push_back(r.at);
    ASSERT_GE(at.size(), std::size_t{handshakes});
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], timing.backoff_unit * static_cast<int>(i)) << "handshake " << i;
    h.net().send(NetCommand{C::Logout{}});
    EXPECT_TRUE(h.svc().wait_connections(0, 5s));
}

// A connection that stayed up long enough served: the wait after its drop
// is one unit again, however many failures came before it.
TEST(LiveLimits, AConnectionThatStayedUpStartsTheWaitsAgain) {
    auto timing = test::fast_timing();
    timing.backoff_unit = 150ms;
    timing.stable = 400ms;
    NetHarness h(timing);
    h.sign_in();
    h.svc().greet_new(R"({"type":"Unknown","pad":")" + std::string(frame_cap, 'p') + R"("})");
    h.net().send(NetCommand{C::Connect{"Ada"}});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.next<E::Disconnected>(10s)) << i;  // waits of 1, 2, 3 units
    h.svc().greet_new("");
    ASSERT_TRUE(h.next<E::Connected>(10s));
    auto conn = h.svc().wait_connection([](const auto& c) { return c.joined; }, 5s);
    ASSERT_TRUE(conn);
    std::this_thread::sleep_for(timing.stable + 100ms);  // the connection's age is the point here
    auto dropped_at = std::chrono::steady_clock::now();
    h.svc().drop(conn->id);
    ASSERT_TRUE(h.next<E::Disconnected>(5s));
    ASSERT_TRUE(h.svc().wait_connection([&](const auto& c) { return c.joined && c.id != conn->id; }, 5s));
    std::chrono::steady_clock::time_point again{};
    for (const auto& r : h.svc().requests())
        if (r.method == "GET" && r.path == "/ws") again = r.at;
    EXPECT_LT(again - dropped_at, timing.backoff_unit * 3) << "the wait went on growing";
}

// A room's history of `n` short lines in the array form of a line.
std::string history_of(std::size_t n) {
    std::string out = R"({"type":"RoomHistory","room_id":1,"messages":[)";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ',';
        out += R"([")" + std::to_string(i) + R"(","2026-12-27T10:00:00Z","db-2","Brook","","hi"])";
    }
    return out + R"(],"has_more":false})";
}

TEST(LiveLimits, AFrameUnderTheCapIsReadWholeWhateverItsCountOfValues) {
    NetHarness h;
    uint64_t conn = h.connect_live();
    const std::string history = history_of(25000);  // seven values a line
    ASSERT_LT(history.size(), frame_cap);
    h.svc().push(conn, history);
    auto pushed = h.next_matching([](const NetEvent& e) {
        auto* p = e.get<E::ServerPush>();
        return p && p->message->get<protocol::ServerMessage::RoomHistory>() != nullptr;
    }, 5s);
    ASSERT_TRUE(pushed) << "the history was not read";
    const auto& read = *pushed->get<E::ServerPush>()->message->get<protocol::ServerMessage::RoomHistory>();
    ASSERT_EQ(read.messages.size(), 25000u);
    EXPECT_EQ(read.messages.back().id, "24999");
    EXPECT_EQ(read.messages.back().sender_name, "Brook");
    for (const auto& e : h.seen()) EXPECT_FALSE(e.is<E::Disconnected>());
}

TEST(LiveLimits, TheDensestFrameUnderTheCapCostsASmallMultipleOfItsSize) {
    NetHarness h;
    uint64_t conn = h.connect_live();
    // "[0,0,…]": a value every two bytes, the most a frame of its size holds.
    std::string zeros = R"({"type":"RoomsChanged","a":[0)";
    while (zeros.size() + 4 < frame_cap) zeros += ",0";
    zeros += "]}";
    test::PeakMemory memory;
    h.svc().push(conn, zeros);
    auto pushed = h.next_matching([](const NetEvent& e) {
        auto* p = e.get<E::ServerPush>();
        return p && p->message->get<protocol::ServerMessage::RoomsChanged>() != nullptr;
    }, 5s);
    ASSERT_TRUE(pushed) << "the frame was not read";
    // The service's copy on its way out, the read buffer, the text and its
    // buffered value, with room to spare. Under AddressSanitizer freed memory
    // sits in quarantine and every block carries red zones, so resident
    // memory says nothing of the program.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(memory.growth(), 16 * zeros.size());
#else
    (void)memory;
#endif
}

}  // namespace
}  // namespace tarnwick::net
