// Two real sessions on webrtcbin in one process, signalling through an
// in-memory pipe: negotiation, trickled candidates, the path report, audio
// both ways through Opus, and the ways a session ends.
#include "peer_session_pair.hpp"
#include "turn_server.hpp"

#include <gtest/gtest.h>

namespace tarnwick::call::test {
namespace {

using engine::EngineCommand;

// Runs real sessions on their own threads and judges them by the events, diagnostics and results
// they leave behind. Most tests start a `Pair`, whose signals pass through filters that can hold
// back, repeat or add to them, wait for both sides to connect, and then look at what was recorded;
// the last two run one side alone. A session's result is an optional inside an optional: the outer
// one is empty if the session did not return in time, the inner one if it returned without an
// error, and this helper is true only for the latter.
bool ended_normally(Side& side) {
    auto result = side.wait_result();
    return result && !*result;
}

// The tones are crossed: the caller plays 440 Hz and listens for 880, the callee the reverse, so a
// side that heard only itself would not pass.
struct Pair {
    Side caller{Role::Caller, plays(440, 880)};
    Side callee{Role::Callee, plays(880, 440)};

    // Each filter is named for where its signals go, so `to_callee` sees what the caller sends,
    // the offer included.
    void start(Filter to_callee = {}, Filter to_caller = {}, std::vector<IceServer> servers = {},
               engine::PeerOptions options = {}) {
        // The command channels exist from the construction of each `Side`, so a signal that
        // arrives before the other session has taken its receiver waits in the queue.
        callee.start(servers, pipe_to(caller, std::move(to_caller)), options);
        caller.start(servers, pipe_to(callee, std::move(to_callee)), options);
    }
    void expect_connected() {
        EXPECT_TRUE(caller.wait_event(CallEvent{CallEvent::Connected{}}));
        EXPECT_TRUE(callee.wait_event(CallEvent{CallEvent::Connected{}}));
    }
};

TEST(SessionPair, ConnectsOnHostCandidatesAndCarriesEachSidesToneToTheOther) {
    Pair p;
    p.start();
    p.expect_connected();
    for (Side* side : {&p.caller, &p.callee}) {
        // Must stop the test if the report never came, since `front` on an empty list is
        // undefined.
        ASSERT_TRUE(side->diags.wait_for("path"));
        const auto path = side->diags.of("path").front();
        EXPECT_EQ(path["local"]["type"], "host") << path;
        EXPECT_EQ(path["remote"]["type"], "host") << path;
        EXPECT_TRUE(path["local"]["network"] == "udp4" || path["local"]["network"] == "udp6") << path;
        // Null is accepted because the path may be reported before a round trip has been measured.
        EXPECT_TRUE(path["rtt_ms"].is_null() || path["rtt_ms"].is_number_float()) << path;
        ASSERT_TRUE(side->diags.wait_for("remote_track"));
        EXPECT_EQ(side->diags.of("remote_track").front()["codec"], "audio/opus");
    }
    EXPECT_TRUE(p.callee.audio.probe->detector.wait_for(2, 10s)) << "the caller's 440 Hz never reached the callee";
    EXPECT_TRUE(p.caller.audio.probe->detector.wait_for(2, 10s)) << "the callee's 880 Hz never reached the caller";

    // Every candidate that went out named its media section and ufrag.
    std::lock_guard lock(p.caller.mutex);
    // Counted so that the loop cannot pass by finding no candidates at all. The lock is held since
    // the session is still running and may add to `sent`.
    std::size_t candidates = 0;
    for (auto& [kind, data] : p.caller.sent) {
        if (kind != "ice") continue;
        ++candidates;
        EXPECT_EQ(data["sdpMLineIndex"], 0) << data;
        EXPECT_FALSE(data["usernameFragment"].get<std::string>().empty()) << data;
        EXPECT_FALSE(data["sdpMid"].get<std::string>().empty()) << data;
    }
    EXPECT_GT(candidates, 0u);
}

TEST(SessionPair, ConnectsThroughATurnRelayWhenOnlyRelayedCandidatesMayBeUsed) {
    TurnServer turn;
    // `start` returns a reason, or an empty string on success. A machine where the server cannot
    // run skips the test instead of failing it.
    if (auto why = turn.start(); !why.empty()) GTEST_SKIP() << why;
    Pair p;
    engine::PeerOptions relay;
    // Both sides get this option. Without it the two would also have host candidates in one
    // process, and the path could go around the relay.
    relay.relay_only = true;
    p.start({}, {}, turn.servers(), relay);
    p.expect_connected();
    for (Side* side : {&p.caller, &p.callee}) {
        ASSERT_TRUE(side->diags.wait_for("path"));
        const auto path = side->diags.of("path").front();
        // The local end is compared whole, so an additional or missing field fails as well; of the
        // remote end only the type is checked.
        EXPECT_EQ(path["local"], (nlohmann::json{{"type", "relay"}, {"network", "udp4"}, {"relay_protocol", "udp"}}))
            << path;
        EXPECT_EQ(path["remote"]["type"], "relay") << path;
    }
    EXPECT_TRUE(p.callee.audio.probe->detector.wait_for(2, 10s));
    EXPECT_TRUE(p.caller.audio.probe->detector.wait_for(2, 10s));
}

TEST(SessionPair, HangUpReportsFinalStatisticsAndEndsBothSides) {
    Pair p;
    p.start();
    p.expect_connected();
    // Both ways heard, so the final figures have something to count each way.
    ASSERT_TRUE(p.callee.audio.probe->detector.wait_for(1, 10s));
    ASSERT_TRUE(p.caller.audio.probe->detector.wait_for(1, 10s));
    p.caller.hang_up();
    EXPECT_TRUE(ended_normally(p.caller));
    EXPECT_TRUE(p.caller.wait_event(CallEvent{CallEvent::Ended{"closed"}}));
    // Read after the session has returned, so the last entry is the final one and no periodic
    // report can follow it.
    const auto stats = p.caller.diags.of("stats");
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(stats.back()["final"], true);
    EXPECT_GT(stats.back()["sent"].get<std::uint64_t>(), 0u);
    EXPECT_GT(stats.back()["received"].get<std::uint64_t>(), 0u);
    EXPECT_GT(stats.back()["remote_candidates"]["host"].get<std::uint32_t>(), 0u);
    // The service tells the other side; its hang-up ends it the same way.
    p.callee.hang_up();
    EXPECT_TRUE(ended_normally(p.callee));
    EXPECT_TRUE(p.callee.wait_event(CallEvent{CallEvent::Ended{"closed"}}));
    EXPECT_EQ(p.callee.diags.of("stats").back()["final"], true);
}

TEST(SessionPair, CandidatesThatOvertakeTheOfferAreKeptAndUsed) {
    Pair p;
    std::mutex m;
    std::optional<nlohmann::json> held_offer;
    bool ice_passed = false;
    // The offer waits until a candidate has gone ahead of it (gathering may
    // already have sent one before the offer itself goes out).
    p.start([&](const std::string& kind, const nlohmann::json& data, const Deliver& deliver) {
        std::lock_guard lock(m);
        if (kind == "offer" && !ice_passed) {
            held_offer = data;
            return;
        }
        deliver(kind, data);
        // Runs after the candidate was delivered, so an offer held back goes out second. If a
        // candidate came first, the flag is already set when the offer arrives and the offer
        // passes straight through, again behind a candidate.
        if (kind == "ice" && !ice_passed) {
            ice_passed = true;
            // The exchange empties `held_offer` as it is taken, so the offer is delivered once.
            if (held_offer) deliver("offer", *std::exchange(held_offer, std::nullopt));
        }
    });
    p.expect_connected();
}

TEST(SessionPair, ASecondAnswerIsIgnored) {
    Pair p;
    p.start({}, [](const std::string& kind, const nlohmann::json& data, const Deliver& deliver) {
        deliver(kind, data);
        if (kind == "answer") deliver(kind, data);
    });
    p.expect_connected();
    // Two answers were delivered, but a single report shows that only one was applied.
    EXPECT_EQ(p.caller.diags.of("remote_sdp").size(), 1u);
    p.caller.hang_up();
    EXPECT_TRUE(ended_normally(p.caller));
}

TEST(SessionPair, UnknownSdpKindsAndBadCandidatesLeaveTheCallGoing) {
    Pair p;
    p.start([](const std::string& kind, const nlohmann::json& data, const Deliver& deliver) {
        if (kind == "offer") {
            // These three go ahead of the real offer: its data under a kind the session does not
            // take, a candidate entry without a candidate, and one whose fragment does not belong
            // to this offer.
            deliver("pranswer", data);
            deliver("ice", {{"sdpMLineIndex", 0}});
            deliver("ice", {{"candidate", "candidate:1 1 UDP 1 127.0.0.1 9 typ host"},
                            {"sdpMLineIndex", 0},
                            {"usernameFragment", "stale"}});
        }
        deliver(kind, data);
    });
    p.expect_connected();
    // Exactly one description was taken, so the "pranswer" left no trace here.
    EXPECT_EQ(p.callee.diags.of("remote_sdp"), (std::vector<nlohmann::json>{"offer"}));
}

TEST(Session, AnOfferThatCannotBeReadEndsTheCallWithTheReason) {
    Side callee{Role::Callee, plays(880, 440)};
    // There is no peer, so whatever the callee sends is dropped.
    callee.start({}, [](const std::string&, const nlohmann::json&) {});
    feed(callee.commands, "offer", {{"type", "offer"}, {"sdp", "not a session description"}});
    auto result = callee.wait_result();
    ASSERT_TRUE(result);
    // The first assertion says that the session returned, this one that it returned with a reason;
    // both must hold before the double dereference.
    ASSERT_TRUE(*result);
    EXPECT_EQ(**result, "the session description could not be read");
}

TEST(Session, BothAudioOpeningsFailingEndsWithTheAudioReasonBeforeAnyOffer) {
    audio::FakeSpec spec;
    spec.fail = "no microphone";
    Side caller{Role::Caller, spec};
    caller.start({}, [](const std::string&, const nlohmann::json&) {});
    auto result = caller.wait_result();
    ASSERT_TRUE(result);
    // The device's own words with "audio: " in front, the form in which the reason leaves the
    // session.
    EXPECT_EQ(*result, std::optional<std::string>("audio: no microphone"));
    // Two openings were tried, in this order: the normal one, then the fallback.
    EXPECT_EQ(caller.diags.of("audio_error"),
              (std::vector<nlohmann::json>{{{"error", "no microphone"}, {"fallback", false}},
                                           {{"error", "no microphone"}, {"fallback", true}}}));
    // Read without the lock because the result is set only after the session's run time is gone,
    // so nothing adds to `sent` any more.
    EXPECT_TRUE(caller.sent.empty());
}

}  // namespace
}  // namespace tarnwick::call::test
