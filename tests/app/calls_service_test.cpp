// Calls between two clients on the local service over real sockets, with a
// recording session in place of the media session: who is told what, which
// engines start with which role and servers, the endings with each side's
// notice and the frames the service received, signals held for an engine
// that is not running yet, the resume after a dropped connection, and a
// mute chosen before the engine ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "call_signal/live_registry.hpp"
#include "call/ring_tones.hpp"
#include "call/ringer.hpp"
#include "notify/notify.hpp"
#include "support/fake_notifier.hpp"
#include "support/fake_speaker.hpp"
#include "support/recording_session.hpp"
#include "two_clients.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using call::Role;
using CM = protocol::ClientMessage;

// Users are addressed as "db-" plus the account id, so ada is db-1, brook db-2 and cyrus db-3. Ada
// and cyrus are both accepted contacts of brook but not of each other, which is what makes a call
// from ada to db-3 one the service refuses. The two ICE entries are where the ":2" at the end of
// the engines' start lines comes from.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "password": "secret-brook"},
    {"id": 3, "name": "Cyrus Vance", "username": "cyrus", "password": "secret-cyrus"}
  ],
  "contacts": [
    {"from": "ada", "to": "brook", "status": "accepted"},
    {"from": "cyrus", "to": "brook", "status": "accepted"}
  ],
  "ice_servers": [
    {"urls": ["stun:127.0.0.1:3478"]},
    {"urls": ["turn:127.0.0.1:3478?transport=udp"], "username": "u", "credential": "c"}
  ]
})";

// Client a is ada and client b is brook. Both run inside this process, so they share one notifier,
// one recorded engine log and one list of held signals; the tests tell the two sides apart by
// role, call id or user. A call's phase is 0 while calling out, 1 while ringing here, 2 once
// answered and 3 once connected.
class CallsAcrossClients : public test::TwoClientsTest {
protected:
    std::string seed_text() const override { return k_seed; }

    // The test framework runs this before the fixture's members are destroyed, so the recorded
    // session still exists while the calls, and the engine handles in them, go away. The notifier
    // found at construction is put back last.
    void TearDown() override {
        // No engine may outlive the test's session and service.
        a->app.call.reset();
        b->app.call.reset();
        notify::use_notifier(old_notifier);
    }

    // Whole frames of every client, as the window would run them, until
    // `done` holds or 10 s pass.
    bool frames_until(const std::function<bool()>& done, std::vector<test::ServiceClient*> extra = {}) {
        // The limit is measured on the steady clock, so a change of the system time cannot shorten
        // or stretch it.
        auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            a->app.logic(a->ctx);
            b->app.logic(b->ctx);
            // A client outside this loop handles nothing the service sends it, so a third client
            // has to be passed in for its side of a call to advance.
            for (auto* c : extra) c->app.logic(c->ctx);
            // Asked after the frames, so at least one frame of each client runs even when the
            // condition already held on entry.
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // The toast as one comparable text: "error: No answer." for an error, the bare text for a
    // plain notice, and "" when no toast is up.
    static std::string notice(const App& app) {
        if (!app.toast) return "";
        return std::string(app.toast->error ? "error: " : "") + app.toast->text;
    }

    // The call messages the service received, "db-1:CallInvite" each.
    std::vector<std::string> call_frames() const {
        std::vector<std::string> out;
        for (const auto& f : svc->frames()) {
            // With exceptions switched off, a frame that is not JSON parses to a discarded value.
            // That is no object, so its type stays "" and the frame is passed over.
            json j = json::parse(f.text, nullptr, false);
            std::string type = j.is_object() ? j.value("type", "") : "";
            // CallSignal and CallResume frames are left out, so the expected lists hold just the
            // steps of placing, answering and ending a call.
            if (type == "CallInvite" || type == "CallAccept" || type == "CallReject" || type == "CallHangup")
                out.push_back(f.user + ":" + type);
        }
        return out;
    }

    // Runs both clients until B's call is in phase 1 and returns the id B was given. A function
    // that returns a value cannot use ASSERT, so a timeout is recorded as a failure and "" comes
    // back when B has no call; callers that need the id compare or use it afterwards.
    std::string ringing_at_b() {
        EXPECT_TRUE(frames_until([&] { return b->app.call && b->app.call->phase == 1; })) << "B is told";
        return b->app.call ? b->app.call->call_id : std::string();
    }

    std::unique_ptr<test::ServiceClient> cyrus;  // a third client, for a busy callee
    std::shared_ptr<test::FakeNotifier> notes = std::make_shared<test::FakeNotifier>();
    // Swapping the notifier happens while the members are being initialised, so `notes` has to be
    // declared above this line.
    std::shared_ptr<platform::Notifier> old_notifier = notify::use_notifier(notes);
    std::shared_ptr<test::SessionLog> engines = std::make_shared<test::SessionLog>();
    // Takes the log declared above it. The scripted Connected event stands in for what a media
    // session would report, and it is what moves an accepted call on to phase 3.
    test::ScopedSession session{test::recording_session(engines, {{{call::CallEvent::Connected{}}}, {}})};
};

TEST_F(CallsAcrossClients, BIsToldAcceptsAndBothEnginesStartWithTheirRolesAndTheServiceServers) {
    test::FakeSpeaker speaker;  // both ends can play their tones
    call::Ringer::use_opener(speaker.opener());
    // Declared after the speaker, so it is destroyed first and the speaker is still there while
    // the streams close. Being a destructor, it also runs when an ASSERT leaves the test early,
    // and later tests do not inherit this opener.
    struct Restore {
        test::FakeSpeaker& speaker;
        ~Restore() {
            for (std::size_t i = 0; i < speaker.openings(); ++i) speaker.wait_released(i);
            call::Ringer::use_opener({});
        }
    } restore{speaker};
    a->app.start_call("db-2", a->ctx);
    ASSERT_TRUE(a->app.call);
    EXPECT_EQ(a->app.call->phase, 0);
    EXPECT_TRUE(a->app.call->ringer && !a->app.call->ringer->incoming());  // the ringback
    std::string id = ringing_at_b();
    // The caller makes the id and the invitation carries it, so both sides name the call alike;
    // the engine log and the diagnostics below are searched by it.
    ASSERT_EQ(id, a->app.call->call_id);
    EXPECT_EQ(b->app.call->peer, "db-1");
    EXPECT_EQ(b->app.call->peer_name, "Ada Lovelace");
    EXPECT_TRUE(b->app.call->ringer && b->app.call->ringer->incoming());
    auto posted = notes->notes();
    // The notifier is shared by both clients, so a size of one also shows that placing the call
    // posted nothing at A.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].title, "Ada Lovelace");
    EXPECT_EQ(posted[0].body, "Incoming voice call");
    EXPECT_NE(std::count(b->ctx.commands.begin(), b->ctx.commands.end(), "attention"), 0);

    // Once B has the server list, accepting can start its engine without a further request.
    ASSERT_TRUE(frames_until([&] { return b->app.ice_cache.has_value(); }));
    b->app.accept_call(b->ctx);
    // Checked before another frame runs: accepting itself drops the ring, without waiting for the
    // service.
    EXPECT_FALSE(b->app.call->ringer);
    ASSERT_TRUE(frames_until([&] {
        return a->app.call && a->app.call->phase == 3 && b->app.call && b->app.call->phase == 3;
    })) << "both engines start and connect";
    EXPECT_FALSE(a->app.call->ringer);
    // A start line holds the role, the call id and the number of servers handed over, here the two
    // of the seed.
    EXPECT_EQ(engines->of(Role::Caller, id).front(), "start:Caller:" + id + ":2");
    EXPECT_EQ(engines->of(Role::Callee, id).front(), "start:Callee:" + id + ":2");
    // The STUN entry has no username or credential in the seed; both arrive as empty strings.
    const std::vector<call::IceServer> served = {{{"stun:127.0.0.1:3478"}, "", ""},
                                                 {{"turn:127.0.0.1:3478?transport=udp"}, "u", "c"}};
    EXPECT_EQ(a->app.ice_cache->first, served);
    EXPECT_EQ(b->app.ice_cache->first, served);

    // Each engine announced itself to the service, schemes only. (Both
    // clients share this process's diagnostics sender, so the role tells
    // the engines apart, not the connection.)
    for (const char* role : {"Caller", "Callee"}) {
        auto start = svc->wait_call_diag(
            [&](const auto& d) {
                return d.event == "engine_start" && d.call_id == id && d.data.value("role", "") == role;
            },
            5s);
        ASSERT_TRUE(start) << role;
        EXPECT_EQ(start->data.at("platform"), "linux");
        // The servers are reported as counts by scheme: one "stun:" url, one "turn:" url and no
        // "turns:" url.
        EXPECT_EQ(start->data.at("ice_servers"), (json{{"stun", 1}, {"turn", 1}, {"turns", 0}}));
        // Searches the whole serialised data, so an address under any key would fail the test, not
        // just one under ice_servers.
        EXPECT_EQ(start->data.dump().find("127.0.0.1"), std::string::npos);
    }
    EXPECT_EQ(call_frames(), (std::vector<std::string>{"db-1:CallInvite", "db-2:CallAccept"}));
}

// Each way a call ends, from the first invitation: what each side shows and
// what the service received.
TEST_F(CallsAcrossClients, EachEndingGivesEachSideItsNoticeAndTheServiceItsFrames) {
    // `play` takes a call from the invitation to its ending. The loop below then waits for both
    // sides to be free of calls and compares the notices and frames. An empty notice means that
    // side must show no toast.
    struct Case {
        const char* what;
        std::function<void()> play;
        std::string a_notice, b_notice;
        std::vector<std::string> frames;
    };
    // An ASSERT inside one of these lambdas leaves that lambda alone; the loop still goes on to
    // its own wait and checks for the case.
    const Case cases[] = {
        {"hang-up after connecting",
         [this] {
             a->app.start_call("db-2", a->ctx);
             ringing_at_b();
             ASSERT_TRUE(frames_until([&] { return b->app.ice_cache.has_value(); }));
             b->app.accept_call(b->ctx);
             ASSERT_TRUE(frames_until([&] { return a->app.call && a->app.call->phase == 3; }));
             a->app.hang_up();
         },
         "", "Call ended.", {"db-1:CallInvite", "db-2:CallAccept", "db-1:CallHangup"}},
        {"declined",
         [this] {
             a->app.start_call("db-2", a->ctx);
             ringing_at_b();
             b->app.decline_call();
         },
         "error: The call was declined.", "", {"db-1:CallInvite", "db-2:CallReject"}},
        {"hung up while it rang there",
         [this] {
             a->app.start_call("db-2", a->ctx);
             ringing_at_b();
             a->app.hang_up();
         },
         "", "", {"db-1:CallInvite", "db-1:CallHangup"}},
        {"busy",
         [this] {
             // Kept in the fixture and not in the lambda, because the loop has to go on running
             // this client after `play` returns, until its hang-up has reached B.
             cyrus = std::make_unique<test::ServiceClient>(*svc, svc->sign_in("cyrus"));
             ASSERT_TRUE(frames_until([&] { return live(*cyrus); }, {cyrus.get()}));
             cyrus->app.start_call("db-2", cyrus->ctx);
             ringing_at_b();
             a->app.start_call("db-2", a->ctx);
             // A's call disappears once the service answers that B is busy. Cyrus is run along
             // with the others so that his call stays alive meanwhile.
             ASSERT_TRUE(frames_until([&] { return !a->app.call; }, {cyrus.get()}));
             EXPECT_EQ(b->app.call->peer, "db-3");  // the first call still rings
             // B is still ringing for cyrus here. Without this hang-up B would keep its call and
             // the loop's wait for two idle clients would run out.
             cyrus->app.hang_up();
         },
         "error: They are on another call.", "", {"db-3:CallInvite", "db-1:CallInvite", "db-3:CallHangup"}},
        {"no answer",
         [this] {
             // Shortened before the call is placed, so the service gives up after one second.
             // Neither client sends anything for this ending, hence the single CallInvite in the
             // expected frames.
             svc->with_model([](local_service::Model& m) { m.call_ring_timeout = 1s; });
             a->app.start_call("db-2", a->ctx);
             ringing_at_b();
         },
         "error: No answer.", "", {"db-1:CallInvite"}},
        {"someone they may not call",
         [this] { a->app.start_call("db-3", a->ctx); },
         "error: You can call people in your contacts, or who share a private room with you.", "",
         {"db-1:CallInvite"}},
        {"a guest",
         [this] {
             // A guest id is turned down inside the client: no call is made, no notice is shown
             // and no frame goes out, unlike the refusal of db-3 above, which needs a round trip
             // to the service.
             a->app.start_call("guest-7", a->ctx);
             EXPECT_FALSE(a->app.call);
         },
         "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty frame log, the long ring time and no toasts. Otherwise
        // the one-second limit or a notice of an earlier case would leak into the next.
        svc->clear_log();
        svc->with_model([](local_service::Model& m) { m.call_ring_timeout = 30s; });
        a->app.toast.reset();
        b->app.toast.reset();
        c.play();
        // An expected toast is waited for as well as the end of the calls, since the two sides
        // learn of an ending at different times. Where none is expected there is nothing to wait
        // for, and the comparison below checks that none came.
        ASSERT_TRUE(frames_until([&] {
            return !a->app.call && !b->app.call && (c.a_notice.empty() || a->app.toast) &&
                   (c.b_notice.empty() || b->app.toast);
        }, cyrus ? std::vector<test::ServiceClient*>{cyrus.get()} : std::vector<test::ServiceClient*>{}));
        EXPECT_EQ(notice(a->app), c.a_notice);
        EXPECT_EQ(notice(b->app), c.b_notice);
        EXPECT_EQ(call_frames(), c.frames);
        cyrus.reset();
    }
}

TEST_F(CallsAcrossClients, SignalsSentBeforeTheEnginesStartReachItFirstInOrder) {
    a->app.start_call("db-2", a->ctx);
    std::string id = ringing_at_b();
    // Both lists must have arrived before B's is thrown away; a reply still on its way would fill
    // the cache again and let the engine start too early.
    ASSERT_TRUE(frames_until([&] { return b->app.ice_cache && a->app.ice_cache; }));
    // B answers before its servers are known, so its engine waits for them.
    b->app.ice_cache.reset();
    b->app.accept_call(b->ctx);
    EXPECT_FALSE(b->app.call->handle);
    // Sent straight through A's connection, as an engine at A would send them. From here on B
    // alone is pumped, so A's own engine adds no signals to the ones compared below.
    for (const auto& [kind, data] : std::vector<std::pair<std::string, json>>{
             {"offer", {{"type", "offer"}, {"sdp", "v=0 first"}}}, {"ice", {{"candidate", "one"}}},
             {"ice", {{"candidate", "two"}}}})
        a->app.net.ws(CM{CM::CallSignal{id, kind, data}});
    // The three reach B's connection while no engine runs there: they are held.
    auto held = [&] {
        // The held list is guarded by its own mutex. The lock ends with the lambda, so it is not
        // kept while B is pumped, and only this call's signals are counted.
        std::lock_guard lock(call::HELD.mutex);
        return std::count_if(call::HELD.signals.begin(), call::HELD.signals.end(),
                             [&](const auto& s) { return s.call_id == id; });
    };
    auto end = std::chrono::steady_clock::now() + 10s;
    while (held() < 3 && std::chrono::steady_clock::now() < end) b->pump();
    ASSERT_EQ(held(), 3);

    // Asking for the servers again brings the list the answered call is waiting for; its arrival
    // starts the engine.
    b->app.net.rest(net::Rest{net::Rest::IceServers{}});
    auto until_b = [&](const std::function<bool()>& done) {
        auto stop = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < stop) b->pump();
        return done();
    };
    ASSERT_TRUE(until_b([&] { return b->app.call && b->app.call->handle.has_value(); }));
    // Sent once B has an engine handle, so this candidate is not one of the three held; it has to
    // come after them all the same.
    a->app.net.ws(CM{CM::CallSignal{id, "ice", {{"candidate", "three"}}}});
    ASSERT_TRUE(engines->wait_line(R"(Ice:{"candidate":"three"})"));
    // The start comes first, then the three held signals in the order sent, then the later one. An
    // ICE candidate ahead of the offer would show up here as a changed order.
    EXPECT_EQ(engines->of(Role::Callee, id),
              (std::vector<std::string>{"start:Callee:" + id + ":2", "Sdp:offer:v=0 first", R"(Ice:{"candidate":"one"})",
                                        R"(Ice:{"candidate":"two"})", R"(Ice:{"candidate":"three"})"}));
    // Held signals are taken out of the list as they are handed over; had they been left there,
    // the count would still be 3.
    EXPECT_EQ(held(), 0);
}

TEST_F(CallsAcrossClients, ADroppedConnectionWhileItRingsSendsTheResumeAndTheCallGoesOn) {
    a->app.start_call("db-2", a->ctx);
    std::string id = ringing_at_b();
    // The id of the connection A has now is kept, to drop exactly that one and to recognise the
    // new one by its different id.
    auto conn = svc->wait_connection([](const auto& c) { return c.user == "db-1"; }, 2s);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(svc->drop(conn->id));
    // Looks for a CallResume from ada carrying this call's id on a connection other than the
    // dropped one. The zero timeout makes it a plain check, because frames_until does the waiting
    // and has to keep running A for it to reconnect.
    auto resumed = [&] {
        return svc
            ->wait_frame(
                [&](const auto& f) {
                    json j = json::parse(f.text, nullptr, false);
                    return f.user == "db-1" && f.connection != conn->id && j.value("type", "") == "CallResume" &&
                           j.value("call_id", "") == id;
                },
                0ms)
            .has_value();
    };
    ASSERT_TRUE(frames_until(resumed)) << "A resumes the call on its new connection";
    ASSERT_TRUE(frames_until([&] { return b->app.ice_cache.has_value(); }));
    b->app.accept_call(b->ctx);
    ASSERT_TRUE(frames_until([&] { return a->app.call && a->app.call->phase == 3; }))
        << "the acceptance reaches A on its new connection";
    EXPECT_EQ(engines->of(Role::Caller, id).front(), "start:Caller:" + id + ":2");
}

TEST_F(CallsAcrossClients, AMuteChosenBeforeTheAnswerReachesTheEngineAsItStarts) {
    a->app.start_call("db-2", a->ctx);
    std::string id = ringing_at_b();
    // There is no engine handle to tell yet, so the choice lives in the call state until the
    // engine starts.
    a->app.call->muted = true;  // the Mute button while calling out
    ASSERT_TRUE(frames_until([&] { return b->app.ice_cache.has_value(); }));
    b->app.accept_call(b->ctx);
    ASSERT_TRUE(engines->wait_line("start:Callee:" + id + ":2"));
    ASSERT_TRUE(frames_until([&] { return a->app.call && a->app.call->handle.has_value(); }));
    ASSERT_TRUE(engines->wait_line("Mute:1"));
    // The whole list is compared: the mute comes after the start and is sent once. B's list below
    // shows that it does not cross to the other side.
    EXPECT_EQ(engines->of(Role::Caller, id), (std::vector<std::string>{"start:Caller:" + id + ":2", "Mute:1"}));
    EXPECT_EQ(engines->of(Role::Callee, id), (std::vector<std::string>{"start:Callee:" + id + ":2"}));
}

// The tones each side hears: the ringback at the caller and the ring at the
// callee, each on a speaker stream of its own, and every way the ringing
// ends closes both streams.
TEST_F(CallsAcrossClients, RingbackAtTheCallerRingAtTheCalleeAndEachEndingSilencesBoth) {
    // `end` ends the ringing, and `ring_time` is set at the service before the call. The "no
    // answer" case does nothing in `end` and lets its one second run out.
    struct Case {
        const char* what;
        std::function<void()> end;
        std::chrono::seconds ring_time = 30s;  // the service's wait for an answer
    };
    const Case cases[] = {
        {"accepted",
         [this] {
             ASSERT_TRUE(frames_until([&] { return b->app.ice_cache.has_value(); }));
             b->app.accept_call(b->ctx);
             // Phase 2 is enough, as the tones stop with the answer; the engine may already have
             // connected and moved the call to phase 3.
             ASSERT_TRUE(frames_until([&] { return a->app.call && a->app.call->phase >= 2; }));
         }},
        {"declined", [this] { b->app.decline_call(); }},
        {"the caller hangs up", [this] { a->app.hang_up(); }},
        {"the callee ends it", [this] { b->app.hang_up(); }},
        {"no answer", [] {}, 1s},
    };
    // The first samples of a tone, as the speaker would pull them.
    auto tone = [](bool incoming) {
        std::vector<std::int16_t> v;
        // Computed from position 0 with the ringer's own sample function, so a stream pulled from
        // its start must match sample for sample, and a ringback cannot pass for a ring.
        for (std::uint64_t p = 0; p < 960; ++p) v.push_back(call::ring_sample(p, incoming));
        return v;
    };
    test::FakeSpeaker speaker;
    call::Ringer::use_opener(speaker.opener());
    struct Restore {
        ~Restore() { call::Ringer::use_opener({}); }
    } restore;
    // Each case opens two streams, so A's openings are 0, 2, 4, 6 and 8, and B's are the odd
    // numbers between and after them.
    std::size_t first = 0;  // A's opening of this case; B's is the next
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        svc->with_model([&](local_service::Model& m) { m.call_ring_timeout = c.ring_time; });
        a->app.start_call("db-2", a->ctx);
        // A's stream is waited for before B is run, which fixes the order of the openings that the
        // indexes rely on.
        ASSERT_TRUE(speaker.wait_openings(first + 1));
        EXPECT_EQ(speaker.pull(first, 960), tone(false)) << "the ringback at the caller";
        ringing_at_b();
        ASSERT_TRUE(speaker.wait_openings(first + 2));
        EXPECT_EQ(speaker.pull(first + 1, 960), tone(true)) << "the ring at the callee";
        EXPECT_FALSE(speaker.asked_microphone(first) || speaker.asked_microphone(first + 1));
        // Both streams are still open here, so a release seen later is the work of the ending and
        // not of something before it.
        EXPECT_FALSE(speaker.released(first) || speaker.released(first + 1));

        c.end();
        EXPECT_TRUE(frames_until([&] { return speaker.released(first) && speaker.released(first + 1); }))
            << "both tones stop";
        EXPECT_EQ(speaker.openings(), first + 2) << "nothing else sounds";
        // After "accepted" the call is still on; it is hung up so that the next case can place a
        // new one.
        if (a->app.call) a->app.hang_up();
        ASSERT_TRUE(frames_until([&] { return !a->app.call && !b->app.call; }));
        first += 2;
    }
}

}  // namespace
}  // namespace tarnwick::app
