// Calls through the service: ringing every device of the callee, the answer
// relayed to the caller and "answered elsewhere" to the other devices,
// signals relayed both ways, the refusals (unavailable, not allowed, busy),
// the ring time-out, a side that drops and comes back or does not, the
// STUN/TURN list from the seed and the diagnostics kept for tests.
#include "fixture.hpp"

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;
using namespace std::chrono_literals;

namespace {

// Accounts are addressed as "db-" and their id, so "db-2" is brook; guests have ids such as
// "guest-1".
json invite(const std::string& to, const std::string& id) {
    return {{"type", "CallInvite"}, {"to", to}, {"call_id", id}};
}
// Serves both for frames to send and for expected answers. As whole frames are compared, an extra
// field in an answer fails the test too.
json about(const char* type, const std::string& id) { return {{"type", type}, {"call_id", id}}; }
json ended(const std::string& id, const char* reason) {
    return {{"type", "CallEnded"}, {"call_id", id}, {"reason", reason}};
}

// A failed ASSERT inside accepted returns from the helper only, and the calling test runs on.
class CallsTest : public ServiceTest {
protected:
    // A call from ada to brook's first device, answered there.
    void accepted(Ws& ada, Ws& brook) {
        ada.send(invite("db-2", "c-1"));
        ASSERT_TRUE(brook.next_of("CallIncoming"));
        brook.send(about("CallAccept", "c-1"));
        ASSERT_EQ(ada.next_of("CallAccepted"), about("CallAccepted", "c-1"));
    }
};

TEST_F(CallsTest, TheCalleeRingsEverywhereAnswersOnceAndSignalsGoBothWays) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto brook_phone = joined("brook");
    ada->send(invite("db-2", "c-1"));
    // The caller's id and name are filled in by the service; the invitation carries neither.
    const json incoming{{"type", "CallIncoming"}, {"call_id", "c-1"}, {"from", {{"id", "db-1"}, {"name", "Ada Lovelace"}}}};
    EXPECT_EQ(brook->next_of("CallIncoming"), incoming);
    EXPECT_EQ(brook_phone->next_of("CallIncoming"), incoming);

    brook->send(about("CallAccept", "c-1"));
    EXPECT_EQ(ada->next_of("CallAccepted"), about("CallAccepted", "c-1"));
    EXPECT_EQ(brook_phone->next_of("CallAnsweredElsewhere"), about("CallAnsweredElsewhere", "c-1"));

    // The payload has a "type" of its own, which must arrive untouched and not be mixed up with
    // the frame's type.
    const json offer{{"type", "offer"}, {"sdp", "v=0"}};
    ada->send({{"type", "CallSignal"}, {"call_id", "c-1"}, {"kind", "offer"}, {"data", offer}});
    // The extra parentheses keep the macro from splitting the braced JSON at its commas.
    EXPECT_EQ(brook->next_of("CallSignal"),
              (json{{"type", "CallSignal"}, {"call_id", "c-1"}, {"kind", "offer"}, {"data", offer}}));
    brook->send({{"type", "CallSignal"}, {"call_id", "c-1"}, {"kind", "ice"}, {"data", {{"candidate", "x"}}}});
    EXPECT_EQ(ada->next_of("CallSignal"),
              (json{{"type", "CallSignal"}, {"call_id", "c-1"}, {"kind", "ice"}, {"data", {{"candidate", "x"}}}}));
    // Proving absence costs the full 200 ms. The check follows the two signals, so a copy sent to
    // the phone would have had time to arrive.
    EXPECT_FALSE(brook_phone->next_of("CallSignal", 200ms)) << "only the device that answered takes part";

    ada->send(about("CallHangup", "c-1"));
    EXPECT_EQ(brook->next_of("CallEnded"), ended("c-1", "hangup"));
}

// The table also fixes the order of the checks: cyrus (db-3) is not connected either, yet the
// answer is "not_allowed", so permission is decided before presence.
TEST_F(CallsTest, AnInvitationThatCannotRingIsAnsweredAtOnce) {
    struct Case {
        const char* what;
        json invitation;
        json answer;
    };
    const Case cases[] = {
        {"no such account", invite("db-99", "c-1"), ended("c-1", "unavailable")},
        {"a guest", invite("guest-1", "c-2"), ended("c-2", "unavailable")},
        {"oneself", invite("db-1", "c-3"), ended("c-3", "unavailable")},
        {"no contact and no private room shared", invite("db-3", "c-4"), ended("c-4", "not_allowed")},
        {"not connected", invite("db-2", "c-5"), ended("c-5", "unavailable")},
    };
    // Only ada connects, which is what makes brook (db-2) unavailable in the last case.
    auto ada = joined("ada");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ada->send(c.invitation);
        // Waits for the type the case expects, then compares the whole frame, so the call id and
        // reason count as well.
        EXPECT_EQ(ada->next_of(c.answer.at("type").get<std::string>()), c.answer);
    }
}

TEST_F(CallsTest, ACalleeInACallIsBusyAndARefusalReachesTheCaller) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto brook_phone = joined("brook");
    // Gives cyrus a room in common with brook, so that his invitation gets past the permission
    // check and can be answered with busy.
    svc->with_model([](local_service::Model& m) { m.rooms[1].members.insert(3); });  // cyrus joins Core
    auto cyrus = joined("cyrus");
    accepted(*ada, *brook);
    EXPECT_EQ(brook_phone->next_of("CallAnsweredElsewhere"), about("CallAnsweredElsewhere", "c-1"));
    // Busy holds for the account, not the device: brook's phone is free, but it does not ring for
    // c-2.
    cyrus->send(invite("db-2", "c-2"));
    EXPECT_EQ(cyrus->next_of("CallBusy"), about("CallBusy", "c-2"));
    ada->send(about("CallHangup", "c-1"));
    // Brook's CallEnded shows that the service has closed c-1; without this wait c-3 could still
    // be answered with busy.
    ASSERT_TRUE(brook->next_of("CallEnded"));

    cyrus->send(invite("db-2", "c-3"));
    ASSERT_TRUE(brook->next_of("CallIncoming"));
    // A refusal on one device settles the call for the whole account, so the phone stops ringing
    // with the same frame as after an answer.
    brook->send(about("CallReject", "c-3"));
    EXPECT_EQ(cyrus->next_of("CallRejected"), about("CallRejected", "c-3"));
    EXPECT_EQ(brook_phone->next_of("CallAnsweredElsewhere"), about("CallAnsweredElsewhere", "c-3"));
}

TEST_F(CallsTest, AnUnansweredCallEndsForBothSidesAfterTheRingTime) {
    // Set before the invitation, so that c-1 rings for 100 ms at most.
    svc->with_model([](local_service::Model& m) { m.call_ring_timeout = 100ms; });
    auto ada = joined("ada");
    auto brook = joined("brook");
    ada->send(invite("db-2", "c-1"));
    ASSERT_TRUE(brook->next_of("CallIncoming"));
    EXPECT_EQ(ada->next_of("CallEnded"), ended("c-1", "timeout"));
    EXPECT_EQ(brook->next_of("CallEnded"), ended("c-1", "timeout"));
    // An accept that comes after the time-out must not bring the call back.
    brook->send(about("CallAccept", "c-1"));
    EXPECT_FALSE(ada->next_of("CallAccepted", 200ms)) << "the call is gone";
}

TEST_F(CallsTest, ASideThatDropsMayResumeWithinTheGraceElseTheCallEnds) {
    // Five seconds leave ample time to reconnect; the grace is cut to 100 ms below, where the call
    // is meant to end.
    svc->with_model([](local_service::Model& m) { m.call_rejoin_grace = 5s; });
    auto ada = joined("ada");
    auto brook = joined("brook");
    accepted(*ada, *brook);
    ada.reset();  // the socket goes
    auto ada_again = joined("ada");
    ada_again->send(about("CallResume", "c-1"));
    // No answer to this resume is awaited on the socket, so the test waits until the service has
    // received the frame. Brook's signal could otherwise be handled before the new connection has
    // taken ada's place in the call.
    ASSERT_TRUE(svc->wait_frame_type("CallResume", 2s));
    brook->send({{"type", "CallSignal"}, {"call_id", "c-1"}, {"kind", "ice"}, {"data", 1}});
    EXPECT_EQ(ada_again->next_of("CallSignal").value_or(json()).value("data", json()), 1);

    // Resuming an unknown call is answered at once, so a client that comes back too late learns
    // that the call is over.
    ada_again->send(about("CallResume", "c-gone"));
    EXPECT_EQ(ada_again->next_of("CallEnded"), ended("c-gone", "unavailable"));

    // c-1 is still running between ada's new connection and brook. With the short grace and no
    // resume from brook, his drop ends it.
    svc->with_model([](local_service::Model& m) { m.call_rejoin_grace = 100ms; });
    brook.reset();
    EXPECT_EQ(ada_again->next_of("CallEnded"), ended("c-1", "disconnected"));
}

TEST_F(CallsTest, ACallerAwayWhenTheAnswerCameHearsItOnResuming) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    ada->send(invite("db-2", "c-1"));
    ASSERT_TRUE(brook->next_of("CallIncoming"));
    ada.reset();
    // The service must have noticed that ada is gone before brook accepts, or the answer could be
    // sent to her old socket.
    ASSERT_TRUE(svc->wait_connections(1, 2s));
    brook->send(about("CallAccept", "c-1"));
    // Makes sure the accept was received while ada was away, so that only the resume can bring her
    // the CallAccepted.
    ASSERT_TRUE(svc->wait_frame_type("CallAccept", 2s));
    auto ada_again = joined("ada");
    ada_again->send(about("CallResume", "c-1"));
    EXPECT_EQ(ada_again->next_of("CallAccepted"), about("CallAccepted", "c-1"));
}

TEST_F(CallsTest, DiagnosticsAreKeptWithTheirSender) {
    auto ada = joined("ada");
    // No call c-1 was ever set up here: diagnostics are kept without one.
    ada->send({{"type", "CallDiag"}, {"call_id", "c-1"}, {"event", "engine_start"}, {"data", {{"role", "Caller"}}}});
    auto d = svc->wait_call_diag([](const auto& d) { return d.event == "engine_start"; }, 2s);
    ASSERT_TRUE(d);
    // The frame names no user; the service takes the sender from the connection.
    EXPECT_EQ(d->user, "db-1");
    EXPECT_EQ(d->call_id, "c-1");
    EXPECT_EQ(d->data, (json{{"role", "Caller"}}));
    EXPECT_EQ(svc->call_diags().size(), 1u);
}

TEST(CallServers, TheSeedsListIsServedAndABrokenOneIsRefused) {
    auto model = local_service::model_from_seed_text(R"({
      "accounts": [{"id": 1, "name": "Ada", "username": "ada", "password": "secret-ada"}],
      "ice_servers": [{"urls": ["stun:127.0.0.1:3478"]},
                      {"urls": ["turn:127.0.0.1:3478"], "username": "u", "credential": "c"}]
    })", fixture::test_hash_iterations);
    ASSERT_TRUE(model) << model.error;
    local_service::Service svc(std::move(*model));
    auto port = svc.start(0);
    ASSERT_TRUE(port);
    auto answer = test_client::call(*port, "GET", "/calls/ice-servers", "",
                                    {{"Authorization", "Bearer " + svc.sign_in("ada")}});
    EXPECT_EQ(answer.status, 200u);
    // The first entry was seeded without username and credential, and the answer must leave these
    // keys out rather than send them as null.
    EXPECT_EQ(answer.body_json(), (json{{"ice_servers",
                                         {{{"urls", {"stun:127.0.0.1:3478"}}},
                                          {{"urls", {"turn:127.0.0.1:3478"}}, {"username", "u"}, {"credential", "c"}}}}}));

    // Here "urls" is a plain string instead of a list. The error names the entry by its index,
    // counted from zero, and the whole seed is refused.
    auto broken = local_service::model_from_seed_text(R"({"ice_servers": [{"urls": "stun:a"}]})", 1);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error, "ice_servers[0]: \"urls\" must be a list of strings");
}

}  // namespace
