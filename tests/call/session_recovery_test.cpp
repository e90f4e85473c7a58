// Recovery and the media watchdog in real sessions on webrtcbin, in one
// process: the unanswered caller's resent offers, and a fake device that
// stops calling back as a hung sound server would.
#include "call/engine/candidates.hpp"
#include "peer_session_pair.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace tarnwick::call::test {
namespace {

using engine::EngineCommand;
using Clock = std::chrono::steady_clock;

// The trouble lasts this long; the session runs on its own threads meanwhile.
void hold_for(Clock::duration length) { std::this_thread::sleep_for(length); }

TEST(SessionRecovery, AnUnansweredCallerResendsItsOfferAfterEightSecondsAndAtOnceWhenTheSocketIsBack) {
    // Before the caller: its session may still call back while it ends.
    std::mutex m;
    std::condition_variable offered;
    std::vector<std::pair<Clock::time_point, std::string>> offers;
    Side caller{Role::Caller, plays(440, 880)};
    caller.start({}, [&](const std::string& kind, const nlohmann::json& data) {
        std::lock_guard lock(m);
        if (kind == "offer") offers.emplace_back(Clock::now(), data["sdp"].get<std::string>());
        offered.notify_all();
    });
    ASSERT_TRUE(caller.diags.wait_for("offer_resent", 1, 12s));
    {
        // The diagnostic and the signal go out on their own ways.
        std::unique_lock lock(m);
        ASSERT_TRUE(offered.wait_for(lock, 5s, [&] { return offers.size() >= 2; }));
        ASSERT_EQ(offers.size(), 2u);
        EXPECT_GE(offers[1].first - offers[0].first, 8s);
        EXPECT_LT(offers[1].first - offers[0].first, 10s);
        EXPECT_EQ(engine::sdp_session_id(offers[1].second), engine::sdp_session_id(offers[0].second))
            << "the same offer goes out again";
    }
    EXPECT_EQ(caller.diags.of("offer_resent"), (std::vector<nlohmann::json>{{{"attempt", 1}}}));

    caller.commands.send(EngineCommand{EngineCommand::SocketBack{}});
    ASSERT_TRUE(caller.diags.wait_for("offer_resent", 2, 2s)) << "at once";
    EXPECT_EQ(caller.diags.of("socket_back"), (std::vector<nlohmann::json>{{{"answered", false}, {"lost", false}}}));
    EXPECT_EQ(caller.diags.of("offer_resent").back(), (nlohmann::json{{"attempt", 1}})) << "not counted";
    caller.hang_up();
    auto result = caller.wait_result();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

TEST(SessionRecovery, ACalleeOnlyReportsTheSocketsReturn) {
    std::atomic<int> sent{0};  // before the callee, which may still call back while it ends
    Side callee{Role::Callee, plays(880, 440)};
    callee.start({}, [&](const std::string&, const nlohmann::json&) { ++sent; });
    callee.commands.send(EngineCommand{EngineCommand::SocketBack{}});
    ASSERT_TRUE(callee.diags.wait_for("socket_back"));
    callee.hang_up();
    ASSERT_TRUE(callee.wait_result());
    EXPECT_EQ(sent.load(), 0);
    EXPECT_TRUE(callee.diags.of("offer_resent").empty());
}

struct Talking {
    Side caller{Role::Caller, plays(440, 880)};
    Side callee{Role::Callee, plays(880, 440)};
    Talking() {
        callee.start({}, pipe_to(caller));
        caller.start({}, pipe_to(callee));
    }
    bool connected_and_heard() {
        return caller.wait_event(CallEvent{CallEvent::Connected{}}) &&
               callee.wait_event(CallEvent{CallEvent::Connected{}}) &&
               callee.audio.probe->detector.wait_for(2, 10s);
    }
};

TEST(SessionWatchdog, AMicrophoneStoppedForFourSecondsIsReopenedAndItsSoundReachesThePeerAgain) {
    Talking t;
    ASSERT_TRUE(t.connected_and_heard());
    t.caller.audio.probe->stalled = true;
    const auto opens = t.caller.audio.probe->opens.load();
    hold_for(4s);
    t.caller.audio.probe->stalled = false;
    ASSERT_TRUE(t.caller.diags.wait_for("audio_reopen", 1, 3s));
    EXPECT_EQ(t.caller.diags.of("audio_reopen").front(),
              (nlohmann::json{{"reason", "mic_stalled"}, {"attempt", 1}, {"fallback", true}}));
    ASSERT_TRUE(t.caller.diags.wait_for("audio_open", 2));  // the first opening, then the reopening
    EXPECT_EQ(t.caller.audio.probe->opens.load(), opens + 1);
    const auto heard = t.callee.audio.probe->detector.onsets().size();
    EXPECT_TRUE(t.callee.audio.probe->detector.wait_for(heard + 2, 10s)) << "the reopened microphone is heard";
    EXPECT_TRUE(t.caller.diags.of("audio_gave_up").empty());
    // Silence went out in the microphone's place, so the peer never took the
    // quiet for a lost connection.
    const auto states = t.callee.diags.of("pc_state");
    EXPECT_EQ(std::find(states.begin(), states.end(), nlohmann::json("disconnected")), states.end());
}

TEST(SessionWatchdog, AMicrophoneThatStaysStoppedIsReopenedThreeTimesThenGivenUpWhileTheCallGoesOn) {
    Talking t;
    ASSERT_TRUE(t.connected_and_heard());
    t.caller.audio.probe->stalled = true;
    ASSERT_TRUE(t.caller.diags.wait_for("audio_gave_up", 1, 20s));
    EXPECT_EQ(t.caller.diags.of("audio_reopen").size(), 3u);
    EXPECT_EQ(t.caller.diags.of("audio_gave_up"), (std::vector<nlohmann::json>{{{"reason", "mic_stalled"}}}));
    t.caller.audio.probe->stalled = false;
    t.caller.hang_up();
    auto result = t.caller.wait_result();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result) << "the watchdog never ends a call";
    EXPECT_EQ(t.caller.diags.of("stats").back()["reopens"], 3);
}

}  // namespace
}  // namespace tarnwick::call::test
