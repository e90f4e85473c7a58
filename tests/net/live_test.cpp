// The live connection against the local service: the order of the first
// frames, keep-alive pings, silence, back-off and retry, reconnection with
// the queue kept, unreadable frames, TLS, sign-out, and a run of forced drops.
#include "net/live.hpp"

#include <gtest/gtest.h>

#include "call_signal/live_registry.hpp"
#include "support/log_capture.hpp"
#include "support/net_harness.hpp"
#include "support/scratch_dir.hpp"
#include "test_certificates.hpp"

#include <nlohmann/json.hpp>

namespace tarnwick::net {
namespace {

using test::NetHarness;
using namespace std::chrono_literals;
using E = NetEvent;
using C = NetCommand;
using M = protocol::ClientMessage;
using Clock = std::chrono::steady_clock;

std::vector<std::string> types_of(const std::vector<local_service::ClientFrame>& frames, uint64_t conn) {
    std::vector<std::string> out;
    for (const auto& f : frames)
        if (f.connection == conn) out.push_back(nlohmann::json::parse(f.text).value("type", ""));
    return out;
}

NetCommand chat(const std::string& text) { return NetCommand{C::Ws{M{M::Chat{text, std::nullopt}}}}; }

// Signed in and connected; the service's id of the connection.
uint64_t connect(NetHarness& h, const std::string& name = "Ada") { return h.connect_live(name); }

TEST(LiveUrl, SchemeFollowsTheBaseAndTheTokenIsEncoded) {
    EXPECT_EQ(ws_url("https://chat.example:8443", "a+b/c"), "wss://chat.example:8443/ws?token=a%2Bb%2Fc");
    EXPECT_EQ(ws_url("http://127.0.0.1:9", "t"), "ws://127.0.0.1:9/ws?token=t");
    EXPECT_EQ(ws_url("chat.example", "t"), "chat.example/ws?token=t");
}

TEST(LiveConnection, FirstFramesComeInOrderOnEveryConnection) {
    auto [engine_tx, engine_rx] = make_channel<call::engine::EngineCommand>();
    call::register_live("c-1", engine_tx);
    NetHarness h;
    h.sign_in();
    // Kept while no connection exists: call messages only.
    h.net().send(NetCommand{C::Ws{M{M::CallSignal{"c-1", "ice", 1}}}});
    h.net().send(chat("lost: nothing to send it on"));
    h.net().send(NetCommand{C::Connect{"Ada"}});
    ASSERT_TRUE(h.next<E::Connecting>());
    ASSERT_TRUE(h.next<E::Connected>());
    auto conn = h.svc().wait_connection([](const local_service::ConnectionInfo& c) { return c.joined; }, 3s);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(h.svc().wait_frame_type("CallSignal", 3s));
    EXPECT_EQ(types_of(h.svc().frames(), conn->id), (std::vector<std::string>{"Join", "CallResume", "CallSignal"}));
    auto first = h.svc().frames().at(0);
    EXPECT_EQ(nlohmann::json::parse(first.text), (nlohmann::json{{"type", "Join"}, {"name", "Ada"}}));
    auto told = engine_rx.recv_for(2s);
    ASSERT_TRUE(told);
    EXPECT_TRUE(std::holds_alternative<call::engine::EngineCommand::SocketBack>(told->kind));

    // The service knows no call "c-1" and ends it, which empties the registry;
    // registered again, it is resumed again after a drop, before anything
    // queued meanwhile.
    ASSERT_TRUE(h.next_matching(
        [](const net::NetEvent& e) {
            auto* push = e.get<E::ServerPush>();
            return push && push->message && push->message->get<protocol::ServerMessage::CallEnded>();
        },
        3s));
    EXPECT_EQ(call::live_call_id(), std::nullopt);
    call::register_live("c-1", engine_tx);
    h.svc().clear_log();
    h.svc().drop(conn->id);
    ASSERT_TRUE(h.next<E::Disconnected>());
    h.net().send(chat("queued while down"));
    ASSERT_TRUE(h.next<E::Connected>());
    ASSERT_TRUE(h.svc().wait_frame_type("Chat", 3s));
    auto again = h.svc().frames();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(types_of(again, again[0].connection), (std::vector<std::string>{"Join", "CallResume", "Chat"}));
    {
        std::lock_guard lock(call::LIVE.mutex);
        call::LIVE.live.reset();
    }
}

TEST(LiveConnection, PingsOnEveryTickAfterTheFirst) {
    NetHarness h;
    auto started = Clock::now();
    uint64_t conn = connect(h);
    ASSERT_TRUE(h.svc().wait_frame_type("Ping", 3s));
    EXPECT_GE(Clock::now() - started, test::fast_timing().keep_alive);
    h.gather(test::fast_timing().keep_alive * 3);
    auto types = types_of(h.svc().frames(), conn);
    EXPECT_GE(std::count(types.begin(), types.end(), "Ping"), 3);
    for (const auto& e : h.seen()) EXPECT_FALSE(e.is<E::Disconnected>());  // the Pong answers keep it alive
}

TEST(LiveConnection, ASilentServerIsDetectedWithinTheSilenceLimit) {
    NetHarness h;
    uint64_t conn = connect(h);
    auto timing = test::fast_timing();
    h.svc().stall(conn);
    auto stalled = Clock::now();
    auto gone = h.next<E::Disconnected>(5s);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->reason, "no answer from the server");
    auto took = Clock::now() - stalled;
    // The last Pong came at most one tick before the stall.
    EXPECT_GE(took, timing.silence - timing.keep_alive);
    EXPECT_LT(took, timing.silence + 2 * timing.keep_alive + 1000ms);
}

TEST(LiveConnection, BackOffGrowsToTenUnitsAndRetryCutsItShort) {
    auto timing = test::fast_timing();
    timing.backoff_unit = 30ms;
    NetHarness h(timing);
    h.sign_in();
    h.svc().stop();  // every attempt is refused from now on
    h.net().send(NetCommand{C::Connect{"Ada"}});
    std::vector<Clock::time_point> failures;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(h.next<E::Disconnected>(3s));
        failures.push_back(Clock::now());
    }
    // The events are seen by polling, so each moment carries the observer's
    // lag: a short slack per wait, and the sum of the waits bounds the growth.
    // Each refused attempt costs a little time of its own on a loaded machine,
    // so the sum's upper slack grows with the number of attempts.
    std::chrono::milliseconds total{0};
    for (std::size_t i = 1; i < failures.size(); ++i) {
        auto expected = timing.backoff_unit * static_cast<int>(std::min<std::size_t>(i, 10));
        total += expected;
        EXPECT_GE(failures[i] - failures[i - 1], expected - 40ms) << "wait " << i;
        EXPECT_LT(failures[i] - failures[i - 1], expected + 250ms) << "wait " << i;
        EXPECT_GE(failures[i] - failures[0], total - 40ms) << "waits up to " << i;
        EXPECT_LT(failures[i] - failures[0], total + 300ms + 60ms * static_cast<int>(i)) << "waits up to " << i;
    }
    // A retry during a (now 10-unit) wait starts the next attempt at once,
    // and the wait after it is one unit again.
    RETRY.fire();
    auto fired = Clock::now();
    ASSERT_TRUE(h.next<E::Disconnected>(3s));
    EXPECT_LT(Clock::now() - fired, timing.backoff_unit * 5);
    auto after_retry = Clock::now();
    ASSERT_TRUE(h.next<E::Disconnected>(3s));
    EXPECT_LT(Clock::now() - after_retry, timing.backoff_unit * 5);

    // A good connection resets the count as well.
    ASSERT_TRUE(h.svc().restart());
    ASSERT_TRUE(h.next<E::Connected>(3s));
}

size_t handshakes(const local_service::Service& svc) {
    size_t n = 0;
    for (const auto& r : svc.requests()) n += r.method == "GET" && r.path == "/ws";
    return n;
}

// A service that no longer knows the token refuses the upgrade with 401:
// the session has ended, and no attempt follows.
TEST(LiveConnection, AnUpgradeRefusedWith401EndsTheSessionInsteadOfRetrying) {
    test::LogCapture capture("net");
    NetHarness h;
    connect(h);
    h.svc().with_model([](local_service::Model& m) { m.sessions.clear(); });
    ASSERT_TRUE(h.svc().restart());
    ASSERT_TRUE(h.next<E::SessionExpired>(5s)) << "the refusal was taken for a passing failure";
    const size_t tried = handshakes(h.svc());
    for (const auto& e : h.gather(500ms)) {
        EXPECT_FALSE(e.is<E::Connecting>());
        EXPECT_FALSE(e.is<E::SessionExpired>()) << "said twice";
    }
    EXPECT_EQ(handshakes(h.svc()), tried) << "the dead token was tried again";
    bool logged = false;
    for (const auto& line : capture.lines()) logged |= line.find("HTTP 401") != std::string::npos;
    EXPECT_TRUE(logged) << "the refusal's status is not in the log";
}

// Any other refusal of the upgrade is a passing failure: its status is named
// and the connection is tried again.
TEST(LiveConnection, AnUpgradeRefusedOtherwiseNamesItsStatusAndIsTriedAgain) {
    NetHarness h;
    h.sign_in();
    local_service::Scripted busy;
    busy.status = 503;
    busy.body = R"({"error":"busy"})";
    h.svc().script_next("GET /ws", busy);
    h.net().send(NetCommand{C::Connect{"Ada"}});
    auto refused = h.next<E::Disconnected>(5s);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->reason.find("(HTTP 503)"), std::string::npos) << refused->reason;
    EXPECT_TRUE(h.next<E::Connected>(5s));
}

// An upgrade that ends with no answer at all names no status: none came.
TEST(LiveConnection, AnUpgradeLeftUnansweredNamesNoStatus) {
    NetHarness h;
    h.sign_in();
    local_service::Scripted gone;
    gone.close_socket = true;
    h.svc().script_next("GET /ws", gone);
    h.net().send(NetCommand{C::Connect{"Ada"}});
    auto cut = h.next<E::Disconnected>(5s);
    ASSERT_TRUE(cut);
    EXPECT_NE(cut->reason.find("WebSocket upgrade failed"), std::string::npos) << cut->reason;
    EXPECT_EQ(cut->reason.find("HTTP"), std::string::npos) << cut->reason;
    EXPECT_TRUE(h.next<E::Connected>(5s));
}

// Requests refused with 401 end the session once; a refusal of a token that
// is not the session's (a stored one tried) says nothing of the session.
TEST(LiveConnection, ARequestRefusedWith401EndsTheSessionOnce) {
    NetHarness h;
    connect(h);
    h.net().send(NetCommand{C::Resume{h.base(), "not-a-token"}});
    ASSERT_TRUE(h.next<E::SessionExpired>(5s)) << "the resume's own answer";
    for (const auto& e : h.gather(300ms)) EXPECT_FALSE(e.is<E::SessionExpired>()) << "the session was ended";
    h.svc().with_model([](local_service::Model& m) { m.sessions.clear(); });
    h.net().rest(Rest{Rest::Rooms{}});
    h.net().rest(Rest{Rest::Contacts{}});
    ASSERT_TRUE(h.next<E::SessionExpired>(5s)) << "a refused request was taken for a passing failure";
    for (const auto& e : h.gather(500ms)) EXPECT_FALSE(e.is<E::SessionExpired>()) << "said twice";
}

TEST(LiveConnection, ARestartedServiceIsReconnectedAndTheQueueDeliveredOnce) {
    NetHarness h;
    connect(h);
    h.svc().stop();
    ASSERT_TRUE(h.next<E::Disconnected>(3s));
    for (const char* t : {"one", "two", "three"}) h.net().send(chat(t));
    ASSERT_TRUE(h.svc().restart());
    ASSERT_TRUE(h.next<E::Connected>(5s));
    ASSERT_TRUE(h.svc().wait_frame([](const local_service::ClientFrame& f) {
        return f.text.find("three") != std::string::npos;
    }, 3s));
    std::vector<std::string> chats;
    for (const auto& f : h.svc().frames()) {
        auto j = nlohmann::json::parse(f.text);
        if (j.value("type", "") == "Chat") chats.push_back(j.value("message", ""));
    }
    EXPECT_EQ(chats, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(LiveConnection, AnUnreadableFrameIsSkippedAndLogsNoneOfItsText) {
    // Every level on, as a user chasing a fault would run it.
    test::LogFilterInForce all("debug");
    test::LogCapture capture("net");
    NetHarness h;
    uint64_t conn = connect(h);
    struct Case {
        std::string frame;
        std::string logged;  // what the warning says of it
    };
    const std::vector<Case> cases = {
        {"not json at all", "unparsed server message: unknown kind: "},
        {R"({"type":"UserPrivateMessage","message":"very private words"})",
         "unparsed server message: UserPrivateMessage: "},
        {R"({"type":"Typing","from":"u1","name":"n","room_id":"very private words"})",
         "unparsed server message: Typing: invalid type: a string, expected "},
        {R"(["UserLeft",{"very private words":1}])", "unparsed server message: UserLeft: "},
        {R"({"type":"very private words","x":[)", "unparsed server message: unknown kind: "},
    };
    for (const auto& c : cases) h.svc().push(conn, c.frame);
    h.svc().push(conn, R"({"type":"Pong"})");
    auto pong = h.next_matching([](const NetEvent& e) {
        auto* p = e.get<E::ServerPush>();
        return p && p->message->get<protocol::ServerMessage::Pong>() != nullptr;
    }, 3s);
    ASSERT_TRUE(pong);
    for (const auto& e : h.seen()) EXPECT_FALSE(e.is<E::Disconnected>());
    std::vector<std::string> warnings;
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.find("very private words"), std::string::npos) << line;
        if (line.find("unparsed server message") != std::string::npos) warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].frame);
        EXPECT_NE(warnings[i].find(cases[i].logged), std::string::npos) << warnings[i];
        EXPECT_NE(warnings[i].find("(" + std::to_string(cases[i].frame.size()) + " bytes)"), std::string::npos)
            << warnings[i];
    }
}

TEST(LiveConnection, SignOutSendsTheQueueThenCloses) {
    NetHarness h;
    uint64_t conn = connect(h);
    for (const char* t : {"a", "b", "c"}) h.net().send(chat(t));
    h.net().send(NetCommand{C::Logout{}});
    ASSERT_TRUE(h.svc().wait_connections(0, 3s));
    auto types = types_of(h.svc().frames(), conn);
    EXPECT_EQ(std::count(types.begin(), types.end(), "Chat"), 3);
    for (const auto& e : h.gather(300ms)) EXPECT_FALSE(e.is<E::Disconnected>());
}

class LiveTls : public ::testing::Test {
protected:
    test::ScratchDir dir;
    local_service::TestCertificates certs;
    local_service::Options options;
    void SetUp() override {
        auto made = local_service::make_test_certificates(dir.path.string());
        ASSERT_TRUE(made) << made.error;
        certs = *made;
        options.cert_file = certs.cert_file;
        options.key_file = certs.key_file;
        options.host_name = "localhost";
    }
};

TEST_F(LiveTls, WssAgainstTheTestCaWorksAndAnUntrustedCertificateFails) {
    {
        test::ScopedEnv trust("SSL_CERT_FILE", certs.ca_file);
        NetHarness h(test::fast_timing(), options);
        connect(h);
    }
    test::ScratchDir other;
    auto stranger = local_service::make_test_certificates(other.path.string());
    ASSERT_TRUE(stranger);
    test::ScopedEnv trust("SSL_CERT_FILE", certs.ca_file);
    NetHarness h(test::fast_timing(), options);
    h.sign_in();
    {
        test::ScopedEnv distrust("SSL_CERT_FILE", stranger->ca_file);
        h.net().send(NetCommand{C::Connect{"Ada"}});
        auto refused = h.next<E::Disconnected>(5s);
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->reason.empty());
        for (const auto& e : h.seen()) EXPECT_FALSE(e.is<E::Connected>());
    }
}

TEST(LiveConnection, TwoHundredForcedDropsLoseAndRepeatNothingQueued) {
    auto timing = test::fast_timing();
    timing.backoff_unit = 1ms;
    NetHarness h(timing);
    uint64_t conn = connect(h);
    // The greeting is done once a later message has arrived: each drop below
    // ends a connection that served.
    h.net().send(chat("first"));
    ASSERT_TRUE(h.svc().wait_frame(
        [](const local_service::ClientFrame& f) { return f.text.find("\"first\"") != std::string::npos; }, 3s));
    auto deadline = Clock::now() + 60s;
    for (int i = 0; i < 200 && Clock::now() < deadline; ++i) {
        h.svc().drop(conn);
        ASSERT_TRUE(h.next<E::Disconnected>(3s)) << i;
        h.net().send(chat("m" + std::to_string(i)));
        ASSERT_TRUE(h.next<E::Connected>(3s)) << i;
        auto got = h.svc().wait_frame([&](const local_service::ClientFrame& f) {
            return f.text.find("\"m" + std::to_string(i) + "\"") != std::string::npos;
        }, 3s);
        ASSERT_TRUE(got) << i;
        conn = got->connection;
    }
    ASSERT_LT(Clock::now(), deadline);
    std::vector<std::string> chats;
    for (const auto& f : h.svc().frames()) {
        auto j = nlohmann::json::parse(f.text);
        if (j.value("type", "") == "Chat" && j.value("message", "") != "first")
            chats.push_back(j.value("message", ""));
    }
    ASSERT_EQ(chats.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(chats[i], "m" + std::to_string(i));
    auto last = h.svc().connections();
    ASSERT_EQ(last.size(), 1u);
}

}  // namespace
}  // namespace tarnwick::net
