// The application's call actions on their own: refusals, the call id and the
// name a placed call shows, when the STUN/TURN list is asked for again, what
// ending a call sends in each phase, an invitation while a call is on, and
// the engine started once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "support/app_harness.hpp"
#include "support/recording_session.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using test::AppHarness;
using test::describe_command;

// Reading empties the tap, so each call returns what was sent since the one before. Some tests
// call it and drop the result just to start from nothing.
std::vector<std::string> sent(AppHarness& f) {
    std::vector<std::string> out;
    for (const auto& c : f.net.sent()) out.push_back(describe_command(c));
    return out;
}

// The peer most of the incoming calls here come from, with the optional third field left unset.
protocol::CallPeer caller() { return {"db-2", "Brook Mendel", std::nullopt}; }

TEST(CallActions, StartCallRefusesOrMakesTheIdFromTheClockAndTheCounter) {
    AppHarness f;
    f.app.start_call("db-2", f.ctx);
    // The harness starts without a connection, and that is refused with a notice before any call
    // state is made.
    EXPECT_EQ(f.notice(), "Not connected — try again in a moment. (error)");
    EXPECT_FALSE(f.app.call);

    f.app.conn = ConnState::Connected;
    f.app.start_call("guest-3", f.ctx);  // not an account: nothing at all
    EXPECT_FALSE(f.app.call);

    // The id ends with the counter's value before it is advanced: 4 gives "c-...-4" and leaves the
    // counter at 5. The middle part comes from the clock, so the test checks the two ends alone.
    f.app.seq = 4;
    f.app.start_call("db-2", f.ctx);
    ASSERT_TRUE(f.app.call);
    EXPECT_TRUE(f.app.call->call_id.starts_with("c-"));
    EXPECT_TRUE(f.app.call->call_id.ends_with("-4"));
    EXPECT_EQ(f.app.seq, 5u);
    EXPECT_FALSE(f.app.call->ringer) << "no device for the ringback; the call is placed all the same";
    // With no cached server list the request for it goes out ahead of the invitation.
    EXPECT_EQ(sent(f), (std::vector<std::string>{"Rest:IceServers", "Ws:CallInvite"}));

    // The refusal leaves everything else as it was: nothing is sent and the call to db-2 stays.
    f.app.start_call("db-3", f.ctx);
    EXPECT_EQ(f.notice(), "You are already in a call. (error)");
    EXPECT_TRUE(sent(f).empty());
    EXPECT_EQ(f.app.call->peer, "db-2");
}

TEST(CallActions, APlacedCallNamesThePeerByTheBestNameKnown) {
    struct Case {
        const char* what;
        std::optional<std::string> nickname;
        bool row;
        const char* shown;
    };
    // The order of preference: the nickname, then the contact's name, then the bare user id when
    // no contact row matches.
    for (const Case& c : {Case{"a nickname first", "Brookie", true, "Brookie"},
                         Case{"a contact with no conversation yet", std::nullopt, true, "Brook Mendel"},
                         Case{"nobody known", std::nullopt, false, "db-2"}}) {
        SCOPED_TRACE(c.what);
        AppHarness f;
        f.app.conn = ConnState::Connected;
        if (c.row) {
            protocol::ContactRow row;
            row.id = 7;
            // "db-2" has to be matched with user_id 2. The row's own id is 7, so a lookup by the
            // wrong field would find nobody and show "db-2".
            row.user_id = 2;
            row.name = "Brook Mendel";
            row.nickname = c.nickname;
            row.status = "accepted";
            f.app.contact_rows.push_back(row);
        }
        f.app.start_call("db-2", f.ctx);
        ASSERT_TRUE(f.app.call);
        EXPECT_EQ(f.app.call->peer_name, c.shown);
    }
}

TEST(CallActions, TheServerListIsAskedForAgainOnceItIs3000SecondsOld) {
    struct Case {
        std::chrono::seconds age;
        bool asks;
    };
    // Both sides of the limit: at 2999 seconds the list is still used, at exactly 3000 it is asked
    // for again.
    for (const auto& c : {Case{2999s, false}, Case{3000s, true}}) {
        for (bool incoming : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.age.count() << (incoming ? " incoming" : " outgoing"));
            AppHarness f;
            f.app.conn = ConnState::Connected;
            // The list is empty on purpose: its age decides, so an empty list of 2999 seconds is
            // not asked for again either.
            f.app.ice_cache = std::pair{std::vector<call::IceServer>{}, f.ctx.instant - c.age};
            // Placing a call and being invited both refresh the list, since either side will need
            // it to start an engine.
            if (incoming) f.app.call_incoming("c-9", caller(), f.ctx);
            else f.app.start_call("db-2", f.ctx);
            auto s = sent(f);
            EXPECT_EQ(std::count(s.begin(), s.end(), "Rest:IceServers"), c.asks ? 1 : 0);
        }
    }
}

// Hanging up sends CallReject in phase 1 and CallHangup in phases 0 and 2. Declining acts in phase
// 1 alone; in phases 0 and 3 it sends nothing and keeps the call.
TEST(CallActions, EndingSendsARefusalOnlyForACallStillRingingHere) {
    struct Case {
        const char* what;
        bool outgoing;
        std::uint8_t phase;
        void (*end)(App&);
        std::vector<std::string> sent;
        bool call_left;
    };
    const Case cases[] = {
        {"hang up, ringing here", false, 1, [](App& a) { a.hang_up(); }, {"Ws:CallReject:c-1"}, false},
        {"hang up, calling out", true, 0, [](App& a) { a.hang_up(); }, {"Ws:CallHangup:c-1"}, false},
        {"hang up, answered", false, 2, [](App& a) { a.hang_up(); }, {"Ws:CallHangup:c-1"}, false},
        {"decline, ringing here", false, 1, [](App& a) { a.decline_call(); }, {"Ws:CallReject:c-1"}, false},
        {"decline, calling out", true, 0, [](App& a) { a.decline_call(); }, {}, true},
        {"decline, connected", false, 3, [](App& a) { a.decline_call(); }, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness f;
        // The state is written by hand so that each phase can be tried without first playing a
        // call up to it.
        CallState call;
        call.call_id = "c-1";
        call.outgoing = c.outgoing;
        call.phase = c.phase;
        f.app.call = std::move(call);
        c.end(f.app);
        EXPECT_EQ(sent(f), c.sent);
        EXPECT_EQ(f.app.call.has_value(), c.call_left);
    }
}

TEST(CallActions, AnInvitationDuringAnAnsweredCallIsIgnoredAndAnAnswerIsSentOnce) {
    AppHarness f;
    // The app's activation channel is replaced so that the test holds a receiving end it can read:
    // the invitation puts a message there to bring the window forward.
    auto [activate_tx, activate_rx] = make_channel<notify::Activation>();
    f.app.activate_tx = activate_tx;
    f.app.activate_rx = std::move(activate_rx);
    f.app.call_incoming("c-1", caller(), f.ctx);
    ASSERT_TRUE(f.app.call);
    EXPECT_EQ(f.app.call->phase, 1);
    EXPECT_FALSE(f.app.call->ringer) << "no device can play here: the call rings silently";
    EXPECT_EQ(f.posted(), (std::vector<std::string>{"Brook Mendel | Incoming voice call"}));
    EXPECT_TRUE(f.app.activate_rx.try_recv()) << "the window comes forward";
    // Clears what the invitation itself sent, such as a request for servers, so the next
    // comparison sees the answer alone.
    sent(f);

    // The second call finds the phase already at 2 and must send nothing; a double click on the
    // answer button would do the same.
    f.app.accept_call(f.ctx);
    f.app.accept_call(f.ctx);
    EXPECT_EQ(sent(f), (std::vector<std::string>{"Ws:CallAccept"}));
    EXPECT_EQ(f.app.call->phase, 2);
    EXPECT_FALSE(f.app.call->ringer);

    // An answered call is kept: the new invitation changes no state, posts no second notification
    // and gets no reply from this client.
    f.app.call_incoming("c-2", {"db-3", "Cyrus", std::nullopt}, f.ctx);
    EXPECT_EQ(f.app.call->call_id, "c-1");
    EXPECT_EQ(f.posted().size(), 1u);
    EXPECT_TRUE(sent(f).empty());
}

// The service invites only someone it sees in no call: a call of ours still
// unanswered is one it forgot (it rang while this client was away).
TEST(CallActions, AnInvitationReplacesACallStillUnanswered) {
    for (bool outgoing : {false, true}) {
        SCOPED_TRACE(outgoing ? "calling out" : "ringing here");
        AppHarness f;
        // Placing a call needs a connection, while an invitation is handled here without one being
        // set.
        if (outgoing) {
            f.app.conn = ConnState::Connected;
            f.app.start_call("db-3", f.ctx);
        } else {
            f.app.call_incoming("c-1", {"db-3", "Cyrus", std::nullopt}, f.ctx);
        }
        ASSERT_TRUE(f.app.call);
        const std::string stale = f.app.call->call_id;
        // The id decides: an invitation with the id of the current call changes nothing, one with
        // a new id replaces the unanswered call.
        f.app.call_incoming(stale, {"db-3", "Cyrus", std::nullopt}, f.ctx);
        EXPECT_EQ(f.app.call->call_id, stale) << "the same invitation twice is one call";
        f.app.call_incoming("c-9", caller(), f.ctx);
        ASSERT_TRUE(f.app.call);
        EXPECT_EQ(f.app.call->call_id, "c-9");
        EXPECT_EQ(f.app.call->peer_name, "Brook Mendel");
        EXPECT_EQ(f.app.call->phase, 1);
        // Whatever the first call and its replacement sent is dropped, leaving the answer to be
        // compared on its own.
        sent(f);
        f.app.accept_call(f.ctx);
        EXPECT_EQ(sent(f), std::vector<std::string>{"Ws:CallAccept"});
        EXPECT_EQ(f.app.call->call_id, "c-9") << "the answer is for the new call";
    }
}

// Whatever the service could say, a call unanswered past the ring time is
// over here: ringing (quietly) or calling out ("No answer.").
TEST(CallActions, ACallUnansweredPastTheRingTimeEndsOnItsOwn) {
    for (bool outgoing : {false, true}) {
        SCOPED_TRACE(outgoing ? "calling out" : "ringing here");
        AppHarness f;
        f.app.conn = ConnState::Connected;
        if (outgoing) f.app.start_call("db-2", f.ctx);
        else f.app.call_incoming("c-1", caller(), f.ctx);
        ASSERT_TRUE(f.app.call);
        const std::string id = f.app.call->call_id;
        sent(f);
        // The clock is the context's instant, so no real time passes. At 34 seconds the call must
        // still be there, and one second later, at 35, it must be gone.
        f.ctx.instant += 34s;
        f.app.logic(f.ctx);
        ASSERT_TRUE(f.app.call) << "ended before the ring time";
        f.ctx.instant += 1s;
        f.app.logic(f.ctx);
        EXPECT_FALSE(f.app.call);
        auto out = sent(f);
        // Running a frame may send other things too. The test keeps the commands that begin with
        // "Ws:Call"; rfind with position 0 can match at the start alone.
        std::erase_if(out, [](const std::string& c) { return c.rfind("Ws:Call", 0) != 0; });
        // Even on a timeout the service is told, with the same messages as a hang-up: CallHangup
        // for a call placed here, CallReject for one ringing here.
        EXPECT_EQ(out, (std::vector<std::string>{(outgoing ? "Ws:CallHangup:" : "Ws:CallReject:") + id}));
        if (outgoing) {
            ASSERT_TRUE(f.app.toast);
            EXPECT_EQ(f.app.toast->text, "No answer.");
        } else {
            EXPECT_FALSE(f.app.toast);
        }
    }
    // An answered call is no longer ringing: the ring time is not its limit.
    AppHarness f;
    // Answered at once and then left for 60 seconds, well past the 35 that end an unanswered call.
    f.app.call_incoming("c-1", caller(), f.ctx);
    f.app.accept_call(f.ctx);
    f.ctx.instant += 60s;
    f.app.logic(f.ctx);
    EXPECT_TRUE(f.app.call);
}

// Signed out, nobody can see or answer a call that rings: it is refused (or
// called off) before the connection goes; one in progress is left alone.
TEST(CallActions, SigningOutEndsACallNotYetAnswered) {
    // `sent` is compared in order, so the call's own message must come before "Logout"; after it
    // there would be no connection to carry it.
    struct Case {
        const char* what;
        bool outgoing;
        std::uint8_t phase;
        bool accepted;
        std::vector<std::string> sent;
        bool call_left;
    };
    const Case cases[] = {
        {"ringing here", false, 1, false, {"Ws:CallReject:c-1", "Logout"}, false},
        {"calling out", true, 0, false, {"Ws:CallHangup:c-1", "Logout"}, false},
        {"connected", false, 3, true, {"Logout"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness f(test::SignedIn::ada);
        f.app.token = "t";
        CallState call;
        call.call_id = "c-1";
        call.outgoing = c.outgoing;
        call.phase = c.phase;
        // Set along with the phase, so that the connected case looks like a call this side has
        // answered.
        call.accepted = c.accepted;
        f.app.call = std::move(call);
        f.app.sign_out();
        EXPECT_EQ(sent(f), c.sent);
        EXPECT_EQ(f.app.call.has_value(), c.call_left);
    }
}

TEST(CallActions, TheEngineStartsOnceAfterTheAnswerWithTheCachedServers) {
    auto engines = std::make_shared<test::SessionLog>();
    // The session is in place before the app can start an engine, so the start goes to the log. No
    // events are scripted, so nothing reports a connection here.
    test::ScopedSession session(test::recording_session(engines));
    AppHarness f;
    f.app.conn = ConnState::Connected;
    // Stamped with the current instant, so the list counts as fresh and the engine can start from
    // it. Its single entry is the ":1" in the expected start line.
    f.app.ice_cache = std::pair{std::vector<call::IceServer>{{{"stun:a"}, "", ""}}, f.ctx.instant};
    f.app.start_call("db-2", f.ctx);
    std::string id = f.app.call->call_id;
    // Called by hand in phase 0 with servers at hand: the missing answer alone must hold the
    // engine back.
    f.app.maybe_start_engine(f.ctx);
    EXPECT_FALSE(f.app.call->handle) << "not before the answer";
    f.server(protocol::ServerMessage::CallAccepted{id});
    ASSERT_TRUE(f.app.call->handle);
    // The handle already exists, so this second attempt must do nothing; another engine would add
    // a second start line to the list compared at the end.
    f.app.maybe_start_engine(f.ctx);
    f.app.hang_up();
    // The engine may log the hang-up a moment after hang_up returns, so the line is waited for
    // before the whole list is read.
    ASSERT_TRUE(engines->wait_line("Hangup"));
    EXPECT_EQ(engines->of(call::Role::Caller, id), (std::vector<std::string>{"start:Caller:" + id + ":1", "Hangup"}));
}

}  // namespace
}  // namespace tarnwick::app
