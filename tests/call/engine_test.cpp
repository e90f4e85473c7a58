// The engine's life on its call thread: the first diagnostic describes this
// client and counts the ICE servers' schemes (nothing else of them leaves);
// a failing session ends the call with its own text; a hung-up one only
// says "engine_end".
#include "call/engine/engine.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/recording_session.hpp"

namespace tarnwick::call::engine {
namespace {

// The diagnostics written to the log, "event data" each.
std::vector<std::string> diags(const test::LogCapture& log) {
    std::vector<std::string> out;
    for (auto line : log.lines()) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const std::string head = "info: call c-1: ";
        if (line.rfind(head, 0) == 0) out.push_back(line.substr(head.size()));
    }
    return out;
}

struct Ran {
    std::vector<std::string> diags;
    std::vector<CallEvent> events;
    bool events_closed = false;
};

// Runs one engine on this thread; its session gets Hangup at once.
Ran run_once(Role role, std::vector<IceServer> servers, test::SessionScript script) {
    test::LogCapture log("call");
    auto session_log = std::make_shared<test::SessionLog>();
    test::ScopedSession session(test::recording_session(session_log, std::move(script)));
    auto [cmd_tx, cmd_rx] = make_channel<EngineCommand>();
    auto [event_tx, event_rx] = make_channel<CallEvent>();
    cmd_tx.send(EngineCommand{EngineCommand::Hangup{}});
    int repaints = 0;
    run(role, std::move(servers), std::move(cmd_rx), std::move(event_tx), [&] { ++repaints; },
        [](const std::string&, const nlohmann::json&) {}, "c-1");
    Ran r{diags(log), {}, event_rx.senders_gone()};
    while (auto e = event_rx.try_recv()) r.events.push_back(std::move(*e));
    EXPECT_EQ(repaints, static_cast<int>(r.events.size()));
    return r;
}

TEST(Engine, AHungUpSessionReportsTheStartAndTheEndOnly) {
    std::vector<IceServer> servers = {
        IceServer{{"stun:stun.example.org:3478"}, {}, {}},
        IceServer{{"turn:relay.example.org?transport=udp", "turns:relay.example.org:5349?transport=tcp"},
                  "user-name", "secret-credential"},
    };
    Ran r = run_once(Role::Caller, servers, {});
    ASSERT_EQ(r.diags.size(), 2u);
    EXPECT_EQ(r.diags[0],
              R"(engine_start {"ice_servers":{"stun":1,"turn":1,"turns":1},"mode":"","platform":"linux",)"
              R"("role":"Caller","version":"0.1.30"})");
    EXPECT_EQ(r.diags[1], "engine_end null");
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(r.events_closed);  // releasing the sender lets the application's channel close
}

TEST(Engine, AFailedSessionReportsFailedThenEndsTheCallWithItsText) {
    Ran r = run_once(Role::Callee, {}, {{}, "connection lost"});
    EXPECT_EQ(r.diags, (std::vector<std::string>{
                           R"(engine_start {"ice_servers":{"stun":0,"turn":0,"turns":0},"mode":"","platform":"linux",)"
                           R"("role":"Callee","version":"0.1.30"})",
                           R"(failed {"error":"connection lost"})", "engine_end null"}));
    EXPECT_EQ(r.events, (std::vector<CallEvent>{{CallEvent::Ended{"connection lost"}}}));
}

TEST(Engine, SchemesAreTheTextBeforeTheFirstColonOfEachUrlWithoutItsQuery) {
    struct Case {
        std::vector<IceServer> servers;
        std::vector<std::string> schemes;
    };
    const Case cases[] = {
        {{IceServer{{"stun:a:1", "turn:b?transport=tcp"}, {}, {}}, IceServer{{"turns:c"}, "u", "p"}},
         {"stun", "turn", "turns"}},
        {{IceServer{{"STUN:a", "stuns:b", "plain"}, {}, {}}}, {"STUN", "stuns", "plain"}},
        {{IceServer{{"turn?x=1:2"}, {}, {}}}, {"turn"}},
        {{IceServer{{}, {}, {}}, IceServer{{"stun:a", "stun:a"}, {}, {}}}, {"stun", "stun"}},
    };
    for (const auto& c : cases) EXPECT_EQ(summarize_servers(c.servers), c.schemes);
}

TEST(Engine, OnlyExactLowerCaseSchemesAreCounted) {
    Ran r = run_once(Role::Caller, {IceServer{{"STUN:a", "stuns:b", "turn", "", "stun:c"}, {}, {}}, IceServer{}}, {});
    ASSERT_FALSE(r.diags.empty());
    EXPECT_NE(r.diags[0].find(R"("ice_servers":{"stun":1,"turn":1,"turns":0})"), std::string::npos) << r.diags[0];
}

}  // namespace
}  // namespace tarnwick::call::engine
