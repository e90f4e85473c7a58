// The recovery rules on a made-up clock: when an unanswered caller resends
// its offer, when a lost connection is restarted, when a call gives up, and
// how a quiet packet stream stands for a lost connection; and what the
// interface is told while peer connections come and go.
#include "call/engine/link.hpp"
#include "call/engine/recovery.hpp"
#include "call/engine/rtp_liveness.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick::call::engine {
namespace {

using namespace std::chrono_literals;

// Drives the recovery rules with instants passed in by hand, so no test sleeps and every limit can
// be hit exactly. The rules only name a step; the code that acts on it records the new offer time
// or calls `begin_restart`, and here the tests play that part. `RtpLiveness` turns packet counts
// into lost and connected states, and `Link` decides which of the states from the stack and from
// the packets are worth telling the interface. Times are offsets from this zero instant, and only
// the differences between them matter.
const Instant t0{};

// Runs the timer rule once a second from `from` to `to` (inclusive) and
// gives the seconds at which it asked for `want`.
std::vector<int> ticks_asking(Recovery& r, Role role, bool answered, int from, int to, RecoveryStep want) {
    std::vector<int> at;
    for (int s = from; s <= to; ++s) {
        const auto step = on_tick(r, role, answered, t0 + std::chrono::seconds(s));
        // Noted before the loop can break, so the second at which the call gives up is in the
        // list.
        if (step == want) at.push_back(s);
        // Stands for the session carrying out the restart. Without the stamp this sets, the
        // five-second spacing would have nothing to count from.
        if (step == RecoveryStep::RestartIce) begin_restart(r, t0 + std::chrono::seconds(s));
        if (step == RecoveryStep::GiveUp) break;
    }
    return at;
}

TEST(RecoveryRules, AnUnansweredCallerResendsThreeTimesEightSecondsApartThenWaits) {
    Recovery r;
    r.offer_sent_at = t0;
    std::vector<int> resends;
    for (int s = 0; s <= 60; ++s) {
        const auto now = t0 + std::chrono::seconds(s);
        if (on_tick(r, Role::Caller, false, now) == RecoveryStep::ResendOffer) {
            resends.push_back(s);
            // The rule measures from the last offer, so the test has to move this on: sent at 0,
            // asked again at 8, 16 and 24. At 32 the three resends are used up and nothing is
            // asked.
            r.offer_sent_at = now;
        }
    }
    EXPECT_EQ(resends, (std::vector<int>{8, 16, 24}));
    // The test never touches this counter, so `on_tick` itself raises it when it asks for a
    // resend.
    EXPECT_EQ(r.offer_resends, 3u);
}

TEST(RecoveryRules, WhoResendsOrRestartsOnTicks) {
    struct Case {
        const char* what;
        Role role;
        bool answered;
        bool lost;
        RecoveryStep at_9s;
    };
    // At nine seconds the waits are over in every case: nine seconds since the offer, where eight
    // are needed, and eight since the loss, where two are. A result of None therefore comes from
    // the role or the answer and not from the clock.
    for (const auto& c : {
             Case{"unanswered caller, up", Role::Caller, false, false, RecoveryStep::ResendOffer},
             Case{"unanswered caller, lost: neither resend nor restart", Role::Caller, false, true, RecoveryStep::None},
             Case{"answered caller, up", Role::Caller, true, false, RecoveryStep::None},
             Case{"answered caller, lost", Role::Caller, true, true, RecoveryStep::RestartIce},
             Case{"callee, up", Role::Callee, true, false, RecoveryStep::None},
             Case{"callee, lost: it waits for the caller", Role::Callee, true, true, RecoveryStep::None},
         }) {
        Recovery r;
        r.offer_sent_at = t0;
        if (c.lost) r.lost_since = t0 + 1s;
        EXPECT_EQ(on_tick(r, c.role, c.answered, t0 + 9s), c.at_9s) << c.what;
    }
}

TEST(RecoveryRules, ALastingLossRestartsEveryFiveSecondsAndGivesUpAtThirty) {
    Recovery r;
    on_peer_state(r, PcState::Disconnected, t0);
    // The first restart comes two seconds after the loss and each later one five seconds after the
    // last: 2, 7, 12, 17, 22, 27. The next would be at 32, but the call gives up at 30.
    EXPECT_EQ(ticks_asking(r, Role::Caller, true, 0, 40, RecoveryStep::RestartIce),
              (std::vector<int>{2, 7, 12, 17, 22, 27}));
    // A new state is needed because the run above has already used up its restarts and its thirty
    // seconds.
    Recovery again;
    on_peer_state(again, PcState::Disconnected, t0);
    EXPECT_EQ(ticks_asking(again, Role::Caller, true, 0, 40, RecoveryStep::GiveUp), (std::vector<int>{30}));
    EXPECT_EQ(again.restarts, 6u);
    Recovery callee;
    // A failed connection counts as a loss just as a disconnected one does. The callee starts no
    // restart of its own but gives up at the same second.
    on_peer_state(callee, PcState::Failed, t0);
    EXPECT_EQ(ticks_asking(callee, Role::Callee, true, 0, 40, RecoveryStep::GiveUp), (std::vector<int>{30}));
}

// A call with no usable path never reports a loss: it stays "connecting"
// until thirty seconds after the answer, on either side; once connected,
// only a loss ends it.
TEST(RecoveryRules, AnAnsweredCallThatNeverConnectsGivesUpThirtySecondsAfterTheAnswer) {
    for (Role role : {Role::Caller, Role::Callee}) {
        Recovery r;
        on_answered(r, t0);
        // Connecting at one second does not move the limit, which stays at 30 and not 31.
        on_peer_state(r, PcState::Connecting, t0 + 1s);
        EXPECT_EQ(ticks_asking(r, role, true, 0, 40, RecoveryStep::GiveUp), (std::vector<int>{30}));
    }
    Recovery connected;
    on_answered(connected, t0);
    on_peer_state(connected, PcState::Connected, t0 + 1s);
    // Sixty seconds is twice the limit, so a wait that was still running after the connection
    // would show up here.
    EXPECT_TRUE(ticks_asking(connected, Role::Caller, true, 0, 60, RecoveryStep::GiveUp).empty());
    Recovery unanswered;  // the caller before the answer waits as long as it rings
    EXPECT_TRUE(ticks_asking(unanswered, Role::Caller, false, 0, 60, RecoveryStep::GiveUp).empty());
}

TEST(RecoveryRules, AFailedRestartIsTriedAgainOnTheNextTick) {
    Recovery r;
    on_peer_state(r, PcState::Disconnected, t0);
    ASSERT_EQ(on_tick(r, Role::Caller, true, t0 + 2s), RecoveryStep::RestartIce);
    // `begin_restart` returns the earlier stamp, empty in this case. Putting it back undoes the
    // five-second wait, which is how a failed try is marked.
    r.last_restart = begin_restart(r, t0 + 2s);  // the try failed
    // One second after the try; with the stamp left in place the next restart would not be due
    // until seven seconds.
    EXPECT_EQ(on_tick(r, Role::Caller, true, t0 + 3s), RecoveryStep::RestartIce);
    // Putting the stamp back does not take back the count, and the second restart has only been
    // asked for, not begun.
    EXPECT_EQ(r.restarts, 1u);
}

TEST(RecoveryRules, TheLiveConnectionsReturn) {
    struct Case {
        const char* what;
        Role role;
        bool answered;
        bool lost;
        RecoveryStep step;
    };
    for (const auto& c : {
             Case{"unanswered caller resends at once", Role::Caller, false, false, RecoveryStep::ResendOffer},
             Case{"unanswered caller resends even while lost", Role::Caller, false, true, RecoveryStep::ResendOffer},
             Case{"answered caller restarts at once when lost", Role::Caller, true, true, RecoveryStep::RestartIce},
             Case{"answered caller that is up does nothing", Role::Caller, true, false, RecoveryStep::None},
             Case{"a callee does nothing", Role::Callee, true, true, RecoveryStep::None},
         }) {
        Recovery r;
        if (c.lost) r.lost_since = t0;
        r.last_restart = t0;  // a restart just now does not hold it back
        r.offer_resends = 3;  // nor do the timer's resends
        // No instant is passed in, so the answer rests on the role, the answer and the loss alone,
        // with no waiting time to be served.
        EXPECT_EQ(on_socket_back(r, c.role, c.answered), c.step) << c.what;
    }
}

TEST(RecoveryRules, ConnectedReportsTheWholeLossAndStartsAfresh) {
    Recovery r;
    r.offer_resends = 2;
    EXPECT_FALSE(on_peer_state(r, PcState::Disconnected, t0 + 100ms));
    EXPECT_FALSE(on_peer_state(r, PcState::Failed, t0 + 900ms));  // keeps the first instant
    begin_restart(r, t0 + 2100ms);
    // Connecting is neither a new loss nor the end of the old one, so nothing is reported and the
    // count goes on.
    EXPECT_FALSE(on_peer_state(r, PcState::Connecting, t0 + 2200ms));
    auto recovered = on_peer_state(r, PcState::Connected, t0 + 2600ms);
    ASSERT_TRUE(recovered);
    // The loss is measured from the first bad state to the connection, 2600 - 100 = 2500 ms. The
    // Failed at 900 ms and the restart at 2100 ms do not shorten it.
    EXPECT_EQ(*recovered, (nlohmann::json{{"after_ms", 2500}, {"restarts", 1}}));
    EXPECT_FALSE(r.lost_since || r.last_restart || r.offer_sent_at);
    EXPECT_EQ(r.restarts, 0u);
    // Unlike the restarts, the resends used so far are not given back by a connection.
    EXPECT_EQ(r.offer_resends, 2u);
    // A connected state with nothing lost reports nothing.
    EXPECT_FALSE(on_peer_state(r, PcState::Connected, t0 + 3s));
    // A new loss has no restart gate.
    on_peer_state(r, PcState::Disconnected, t0 + 4s);
    // Two seconds after the new loss. Had the stamp of 2.1 s survived the connection, the next
    // restart would have been held until 7.1 s.
    EXPECT_EQ(on_tick(r, Role::Caller, true, t0 + 6s), RecoveryStep::RestartIce);
}

TEST(RtpLiveness, TwoQuietSecondsAreALossAndPacketsAgainItsEnd) {
    RtpLiveness live;
    // Nothing is said before the first packet ever came.
    EXPECT_FALSE(live.observe(0, t0 + 5s));
    // The first packets start the watch; from here on it is the time since the count last changed
    // that matters.
    EXPECT_FALSE(live.observe(10, t0 + 6s));
    EXPECT_FALSE(live.observe(10, t0 + 7900ms));  // a 1.9 s gap passes unnoticed
    // One more packet moves the start of the quiet time to 7.95 s.
    EXPECT_FALSE(live.observe(11, t0 + 7950ms));
    EXPECT_FALSE(live.observe(11, t0 + 9900ms));
    // Exactly 2.0 s after the last change, so the limit itself already counts as a loss; the check
    // before it came at 1.95 s.
    EXPECT_EQ(live.observe(11, t0 + 9950ms), PcState::Disconnected);
    EXPECT_FALSE(live.observe(11, t0 + 20s));  // said once
    // A single new packet is enough to end the loss, and the packet after it reports nothing
    // further.
    EXPECT_EQ(live.observe(12, t0 + 21s), PcState::Connected);
    EXPECT_FALSE(live.observe(13, t0 + 21100ms));
}

TEST(RtpLiveness, ANewConnectionWithoutPacketsIsLostAgainAfterTwoSeconds) {
    RtpLiveness live;
    live.observe(5, t0);
    ASSERT_EQ(live.observe(5, t0 + 2s), PcState::Disconnected);
    // The loss has been said already and would not be repeated. Rearming starts the two seconds
    // again from ten, so eleven is still quiet and twelve reports a loss, with the packet count at
    // 5 throughout.
    live.rearm(t0 + 10s);  // the stack connected a fresh peer connection
    EXPECT_FALSE(live.observe(5, t0 + 11s));
    EXPECT_EQ(live.observe(5, t0 + 12s), PcState::Disconnected);
}

// What the interface hears through a story of peer-connection states, one
// word per event told ("connected", "unstable").
struct Said {
    PcState state;
    // True when the state was judged from the packet stream, false when it came from the stack
    // itself.
    bool from_media = false;
    bool new_peer = false;       // a restart's peer connection takes over first
    bool previous_held = false;  // the last connected one is kept meanwhile
};
// Plays the story into one link, switching to the new peer connection before the state that
// belongs to it, and keeps only the steps that had something to tell. States that change nothing
// for the interface leave no word in the result.
std::vector<std::string> told(Link& link, const std::vector<Said>& story) {
    std::vector<std::string> out;
    for (const auto& s : story) {
        if (s.new_peer) on_new_peer(link);
        const auto step = on_link_state(link, s.state, s.from_media, s.previous_held);
        if (!step.tell) continue;
        out.push_back(std::holds_alternative<CallEvent::Connected>(step.tell->kind) ? "connected" : "unstable");
    }
    return out;
}

TEST(CallLink, TheInterfaceHearsOfTheCallsPathNotOfEachPeerConnection) {
    using P = PcState;
    const Said first{P::Connected};
    const Said quiet{P::Disconnected, true};
    // The packets have stopped while the stack has not reported a loss.
    const Said restart{P::Connecting, false, true, true};
    // Packets flow again on the old connection while the restart's own is still being set up.
    const Said old_path_back{P::Connected, true, false, true};
    struct Case {
        const char* what;
        std::vector<Said> story;
        std::vector<std::string> told;
        bool up;
    };
    // Traced for the second case: the first connection tells "connected", the quiet stream
    // "unstable", the restart's Connecting nothing, the old path's return "connected", and the new
    // connection's failure nothing, because the old one still carries the call. With repeated
    // losses, as in Disconnected followed by Failed, only the first is told.
    for (const auto& c : {
             Case{"a first connection", {{P::Connecting}, first}, {"connected"}, true},
             Case{"the old path comes back, then the restart's connection fails: the call stays connected",
                  {first, quiet, restart, old_path_back, {P::Failed, false, false, true}},
                  {"connected", "unstable", "connected"},
                  true},
             Case{"the restart's connection connects after the old path came back: nothing new",
                  {first, quiet, restart, old_path_back, {P::Connected, false, false, true}},
                  {"connected", "unstable", "connected"},
                  true},
             Case{"the restart's connection fails while the call is lost: still lost, said once",
                  {first, quiet, restart, {P::Failed, false, false, true}},
                  {"connected", "unstable"},
                  false},
             Case{"the restart's connection carries the call",
                  {first, quiet, restart, {P::Connected, false, false, true}},
                  {"connected", "unstable", "connected"},
                  true},
             Case{"the old path goes quiet again while the restart is under way",
                  {first, quiet, restart, old_path_back, {P::Disconnected, true, false, true}},
                  {"connected", "unstable", "connected", "unstable"},
                  false},
             Case{"the stack's own loss of the only connection, and its return",
                  {first, {P::Disconnected}, {P::Failed}, {P::Connected, true}},
                  {"connected", "unstable", "connected"},
                  true},
             Case{"a call that never connects hears nothing", {{P::Connecting}, {P::Failed}}, {}, false},
         }) {
        // Made anew for each case, since the link remembers whether the call is up.
        Link link;
        EXPECT_EQ(told(link, c.story), c.told) << c.what;
        // Checked apart from the words, as a story can end on a state that told nothing.
        EXPECT_EQ(link.up, c.up) << c.what;
    }
}

TEST(CallLink, AFailedRestartWhileTheOldPathCarriesTheCallIsNoLoss) {
    Link link;
    on_link_state(link, PcState::Connected, false, false);
    on_link_state(link, PcState::Disconnected, true, false);
    // From here the stack's states belong to the restart's connection, while the old one is kept
    // and can still deliver packets.
    on_new_peer(link);
    const auto back = on_link_state(link, PcState::Connected, true, true);
    EXPECT_EQ(back.path, PathFrom::Previous) << "the old connection's path is the one to report";
    EXPECT_TRUE(back.rearm);
    // The same failure without a held connection would be a loss; here `previous_held` is true and
    // the old path has just come back.
    const auto failed = on_link_state(link, PcState::Failed, false, true);
    EXPECT_FALSE(failed.counts) << "the recovery rule never hears of it";
    EXPECT_FALSE(failed.lost);
    EXPECT_FALSE(failed.tell);
    // The failure changed nothing: the link is still up from the old path's return.
    EXPECT_TRUE(link.up);
}

}  // namespace
}  // namespace tarnwick::call::engine
