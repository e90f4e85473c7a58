// Real calls between two client processes on the local service over
// loopback: this test's client calls, a second program (call_peer_client)
// answers. Each engine runs the peer-to-peer session on webrtcbin with a
// paced fake device that plays one tone and listens for the other's; the
// negotiation goes through the service, and what each engine reports reaches
// it as call diagnostics from that client's own connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "call/audio/devices.hpp"
#include "call/audio/fake_device.hpp"
#include "call/audio/opener.hpp"
#include "call/engine/peer_session.hpp"
#include "call/turn_server.hpp"
#include "support/call_seed.hpp"
#include "support/child_process.hpp"
#include "support/recording_session.hpp"
#include "support/sound_server.hpp"
#include "two_clients.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class CallMediaAcrossClients : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    void start(local_service::Options options, const std::string& seed = test::k_two_callers_seed) {
        auto model = local_service::model_from_seed_text(seed, 1000);
        ASSERT_TRUE(model) << model.error;
        svc = std::make_unique<local_service::Service>(std::move(*model), std::move(options));
        ASSERT_TRUE(svc->start(0));
        call::audio::FakeSpec spec;
        spec.tone = call::audio::ToneSpec{440.0, 8000.0, 200, 500};
        spec.listen_hz = 880.0;
        audio = call::audio::fake_audio(spec);
        old_opener = call::audio::use_opener(audio.open);
        a = std::make_unique<test::ServiceClient>(*svc, svc->sign_in("ada"));
        ASSERT_TRUE(until([&] { return a->app.conn == ConnState::Connected && !a->app.my_id.empty(); }));
    }

    void TearDown() override {
        if (a) a->app.call.reset();
        if (brook) {
            brook->write_line("quit");
            EXPECT_EQ(brook->wait_exit(10s), std::optional<int>(0)) << "brook's engine ends with it";
        }
        // No engine may outlive the test's service and device.
        EXPECT_TRUE(test::wait_threads("tarnwick-call", 0));
        if (old_opener) call::audio::use_opener(std::move(old_opener));
    }

    // Brook's client, answering every call; it plays 880 Hz and listens for 440.
    void start_brook(std::vector<std::string> extra = {}) {
        brook = std::make_unique<test::ChildProcess>(TARNWICK_CALL_PEER, brook_args(std::move(extra)), environment(),
                                                     true);
        ASSERT_TRUE(brook->started());
        ASSERT_TRUE(brook->wait_line("live", 10s)) << "brook goes live";
    }

    std::vector<std::string> brook_args(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--url",  svc->base_url(), "--token", svc->sign_in("brook"), "--accept",
                                         "--tone", "880",           "--listen", "440"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    std::map<std::string, std::string> environment() const {
        auto env = test::this_environment();
        env["XDG_CONFIG_HOME"] = (brook_dir.path / "config").string();
        for (const auto& [name, value] : brook_env) env[name] = value;
        return env;
    }

    // Ada's frames, as the window would run them, until `done` holds.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            a->app.logic(a->ctx);
            a->ctx.next_frame();
            if (on_frame) on_frame();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    bool brook_said(const std::string& line) {
        return until([&] { return brook->wait_line(line, 5ms); });
    }

    // The diagnostics of this call that the service received from one user.
    std::vector<json> diags(const std::string& user, const std::string& event) const {
        std::vector<json> out;
        for (const auto& d : svc->call_diags())
            if (d.user == user && d.call_id == call_id && d.event == event) out.push_back(d.data);
        return out;
    }
    bool wait_diags(const std::string& user, const std::string& event, std::size_t count = 1) {
        return until([&] { return diags(user, event).size() >= count; });
    }

    void call_brook() {
        a->app.start_call("db-2", a->ctx);
        ASSERT_TRUE(a->app.call);
        call_id = a->app.call->call_id;
        ASSERT_TRUE(brook_said("ringing " + call_id));
    }

    // A calls brook; both connect on the path `type` at each end, hear each
    // other, and A's hang-up ends both with their final statistics.
    void talk_and_hang_up(const std::string& type) {
        call_brook();
        ASSERT_TRUE(until([&] { return a->app.call && a->app.call->phase == 3; })) << "ada reports connected";
        ASSERT_TRUE(brook_said("phase 3")) << "brook reports connected";

        for (const char* user : {"db-1", "db-2"}) {
            SCOPED_TRACE(user);
            ASSERT_TRUE(wait_diags(user, "path"));
            const auto path = diags(user, "path").front();
            EXPECT_EQ(path["local"]["type"], type) << path;
            EXPECT_EQ(path["remote"]["type"], type) << path;
            ASSERT_TRUE(wait_diags(user, "remote_track"));
            EXPECT_EQ(diags(user, "remote_track").front()["codec"], "audio/opus");
        }
        hear_each_other();

        a->app.hang_up();
        EXPECT_FALSE(a->app.call);
        ASSERT_TRUE(brook_said("ended Call ended.")) << "the end reaches brook";
        for (const char* user : {"db-1", "db-2"}) {
            SCOPED_TRACE(user);
            ASSERT_TRUE(wait_diags(user, "engine_end"));
            const auto stats = diags(user, "stats");
            ASSERT_EQ(stats.size(), 1u);
            EXPECT_EQ(stats[0]["final"], true) << stats[0];
            EXPECT_GT(stats[0]["sent"].get<std::uint64_t>(), 0u) << stats[0];
            EXPECT_GT(stats[0]["received"].get<std::uint64_t>(), 0u) << stats[0];
            EXPECT_TRUE(diags(user, "failed").empty());
        }
    }

    // Once connected, each side's tone reaches the other.
    virtual void hear_each_other() {
        EXPECT_TRUE(brook_said("heard 2")) << "ada's 440 Hz never reached brook";
        EXPECT_TRUE(audio.probe->detector.wait_for(2, 10s)) << "brook's 880 Hz never reached ada";
    }

    std::string notice() const {
        if (!a->app.toast) return "";
        return std::string(a->app.toast->error ? "error: " : "") + a->app.toast->text;
    }

    std::unique_ptr<local_service::Service> svc;
    test::ScratchDir dir, brook_dir;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.string()};
    test::FakeKeychain keychain;
    call::audio::FakeAudio audio;  // ada's
    call::audio::Opener old_opener;
    std::unique_ptr<test::ServiceClient> a;
    std::unique_ptr<test::ChildProcess> brook;
    std::map<std::string, std::string> brook_env;  // over this process's own
    std::string call_id;
    std::function<void()> on_frame;  // a look at ada's state after each of her frames
};

TEST_F(CallMediaAcrossClients, BothConnectHostToHostHearEachOtherAndHangUpWithFinalStatistics) {
    start_brook();
    talk_and_hang_up("host");
}

TEST_F(CallMediaAcrossClients, BothAudioOpeningsFailingEndsTheCallWithTheAudioReason) {
    start_brook({"--fail", "no microphone"});
    call_brook();
    ASSERT_TRUE(brook_said("ended error: The call could not use the microphone (audio: no microphone)."));
    ASSERT_TRUE(until([&] { return !a->app.call; })) << "the end reaches ada";
    EXPECT_EQ(notice(), "error: The call could not connect.") << "the caller is told why the answered call ended";
    ASSERT_TRUE(wait_diags("db-2", "engine_end"));
    EXPECT_EQ(diags("db-2", "audio_error"), (std::vector<json>{{{"error", "no microphone"}, {"fallback", false}},
                                                               {{"error", "no microphone"}, {"fallback", true}}}));
    EXPECT_EQ(diags("db-2", "failed"), (std::vector<json>{{{"error", "audio: no microphone"}}}));
    EXPECT_TRUE(diags("db-2", "path").empty());
}

// Brook on a network of its own: this thread moves to a fresh network
// namespace (which the service, ada and everything they start share), joined
// to brook's namespace by a veth pair, 10.77.0.1 here and 10.77.0.2 there.
// Nothing of the machine's own network changes, and both namespaces go with
// their last process.
class CallMediaAcrossNetworks : public CallMediaAcrossClients {
protected:
    void SetUp() override {
        if (auto why = enter_own_network()) GTEST_SKIP() << "no network namespace of our own here: " << *why;
        local_service::Options options;
        options.listen_address = options.host_name = "10.77.0.1";
        start(std::move(options));
    }

    void TearDown() override {
        CallMediaAcrossClients::TearDown();
        brook.reset();
        a.reset();
        svc.reset();
        if (home >= 0) {
            EXPECT_EQ(setns(home, CLONE_NEWNET), 0) << std::strerror(errno);
            close(home);
        }
    }

    static bool sh(const std::string& command) { return std::system(command.c_str()) == 0; }

    std::optional<std::string> enter_own_network() {
        if (!sh("command -v ip nsenter unshare >/dev/null")) return "ip, nsenter or unshare is missing";
        home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (home < 0) return std::string("cannot keep this network: ") + std::strerror(errno);
        if (unshare(CLONE_NEWNET) != 0) {
            std::string why = std::string("unshare: ") + std::strerror(errno);
            close(home);
            home = -1;
            return why;
        }
        if (!sh("ip link set lo up && ip link add tw-near type veth peer name tw-far && "
                "ip addr add 10.77.0.1/24 dev tw-near && ip link set tw-near up"))
            return "the veth pair could not be made";
        return std::nullopt;
    }

    // Brook in a namespace of its own, given the far end of the pair before
    // it starts.
    void start_brook_far() {
        std::vector<std::string> args = {"-n", "--", "/bin/sh", "-c", "read go && exec \"$0\" \"$@\"",
                                         TARNWICK_CALL_PEER};
        for (auto& arg : brook_args({})) args.push_back(std::move(arg));
        brook = std::make_unique<test::ChildProcess>("/usr/bin/unshare", args, environment(), true);
        ASSERT_TRUE(brook->started());
        const auto pid = std::to_string(brook->pid());
        auto own = std::filesystem::read_symlink("/proc/thread-self/ns/net");
        std::error_code ec;
        ASSERT_TRUE(until([&] {
            auto theirs = std::filesystem::read_symlink("/proc/" + pid + "/ns/net", ec);
            return !ec && theirs != own;
        }))
            << "brook's namespace is made";
        ASSERT_TRUE(sh("ip link set tw-far netns " + pid + " && nsenter -t " + pid +
                       " -n sh -c 'ip link set lo up && ip addr add 10.77.0.2/24 dev tw-far && ip link set tw-far up'"));
        ASSERT_TRUE(brook->write_line("go"));
        ASSERT_TRUE(brook->wait_line("live", 10s)) << "brook goes live from its own network";
    }

    int home = -1;
};

// Both sides may use relayed candidates only, through a coturn relay on this
// machine that the service lists as the calls' one server.
class CallMediaThroughARelay : public CallMediaAcrossClients {
protected:
    void SetUp() override {
        if (auto why = turn.start(); !why.empty()) GTEST_SKIP() << "no relay here: " << why;
        json seed = json::parse(test::k_two_callers_seed);
        const auto server = turn.servers().front();
        seed["ice_servers"] = {{{"urls", server.urls}, {"username", server.username}, {"credential", server.credential}}};
        start({}, seed.dump());
        session.emplace([open = audio.open](call::engine::SessionInputs in) {
            auto inputs = call::engine::peer_inputs(std::move(in), open);
            inputs.peer.relay_only = true;
            return call::engine::peer_session(std::move(inputs));
        });
    }

    call::test::TurnServer turn;
    std::optional<test::ScopedSession> session;
};

TEST_F(CallMediaThroughARelay, BothConnectRelayToRelayAndHearEachOther) {
    start_brook({"--relay-only"});
    talk_and_hang_up("relay");
    const auto path = diags("db-1", "path");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front()["local"]["relay_protocol"], "udp") << path.front();
}

TEST_F(CallMediaAcrossNetworks, TheCalleeOnANetworkOfItsOwnConnectsAndBothHearEachOther) {
    start_brook_far();
    talk_and_hang_up("host");
}


// The media path between the two networks breaks: every UDP datagram over
// the link to brook's network, IPv4 or IPv6, is dropped here (nftables; this kernel has no netem),
// while the live connections, over TCP, go on. Brook's address can also move.
class CallRecoveryAcrossNetworks : public CallMediaAcrossNetworks {
protected:
    void SetUp() override {
        if (!sh("command -v nft >/dev/null")) GTEST_SKIP() << "nftables (nft) is not installed";
        CallMediaAcrossNetworks::SetUp();
        if (IsSkipped()) return;
        if (!sh("nft add table inet tw-probe && nft delete table inet tw-probe"))
            GTEST_SKIP() << "nftables rules are not allowed here";
    }

    void blackout(bool on) {
        if (!on) {
            ASSERT_TRUE(sh("nft delete table inet tw-blackout"));
            return;
        }
        ASSERT_TRUE(sh("nft add table inet tw-blackout && "
                       "nft add chain inet tw-blackout in '{ type filter hook input priority 0; }' && "
                       "nft add chain inet tw-blackout out '{ type filter hook output priority 0; }' && "
                       "nft add rule inet tw-blackout in iifname tw-near meta l4proto udp drop && "
                       "nft add rule inet tw-blackout out oifname tw-near meta l4proto udp drop"));
    }

    // Ada's frames go on for `length`: how long the trouble lasts.
    void keep_on_for(std::chrono::milliseconds length) {
        until([] { return false; }, length);
    }

    // What brook heard so far, as it last said.
    std::size_t brook_heard() {
        while (auto line = brook->next_line("heard ", heard_from, 5ms)) last_heard = std::stoul(line->substr(6));
        return last_heard;
    }
    // Both hear `more` new bursts of the other's tone.
    bool both_hear_more(std::size_t more, std::chrono::milliseconds limit) {
        const auto ada_from = audio.probe->detector.onsets().size();
        const auto brook_from = brook_heard();
        const bool heard = until([&] { return audio.probe->detector.onsets().size() >= ada_from + more &&
                                              brook_heard() >= brook_from + more; },
                                 limit);
        if (!heard)
            ADD_FAILURE() << "ada heard " << audio.probe->detector.onsets().size() - ada_from << ", brook "
                          << brook_heard() - brook_from << " of " << more;
        return heard;
    }

    void connect_far() {
        start_brook_far();
        call_brook();
        ASSERT_TRUE(until([&] { return a->app.call && a->app.call->phase == 3; })) << "ada reports connected";
        ASSERT_TRUE(brook_said("phase 3")) << "brook reports connected";
        ASSERT_TRUE(both_hear_more(2, 10s)) << "both hear each other before the trouble";
    }

    // One user's diagnostics of this call in order, for a failure's message.
    std::string story(const std::string& user) const {
        std::string out;
        for (const auto& d : svc->call_diags())
            if (d.user == user && d.call_id == call_id && d.event != "stats") out += d.event + " " + d.data.dump() + "\n";
        return out;
    }

    // Whether the peer connection that `user` built at its last restart (from
    // the diagnostic that `began` matches) has ended its checks, connected or
    // failed.
    bool restart_settled(const std::string& user, const std::function<bool(const std::string&, const json&)>& began) {
        bool after = false, settled = false;
        for (const auto& d : svc->call_diags()) {
            if (d.user != user || d.call_id != call_id) continue;
            if (began(d.event, d.data)) after = true, settled = false;
            else if (after && d.event == "ice_state")
                settled = d.data == "connected" || d.data == "completed" || d.data == "failed";
        }
        return settled;
    }

    // The phases of brook's call screen, as it said them so far.
    const std::vector<std::string>& brook_phases() {
        while (auto line = brook->next_line("phase ", phases_from, 5ms)) phases.push_back(line->substr(6));
        return phases;
    }

    std::size_t heard_from = 0;
    std::size_t last_heard = 0;
    std::size_t phases_from = 0;
    std::vector<std::string> phases;
};

TEST_F(CallRecoveryAcrossNetworks, AShortBlackoutPassesWithoutARestartAndAudioGoesOn) {
    connect_far();
    blackout(true);
    keep_on_for(1500ms);
    blackout(false);
    EXPECT_TRUE(both_hear_more(2, 5s)) << "audio goes on after 1.5 s";
    for (const char* user : {"db-1", "db-2"}) {
        SCOPED_TRACE(user);
        EXPECT_TRUE(diags(user, "ice_restart").empty());
        EXPECT_TRUE(diags(user, "recovered").empty()) << "1.5 s without packets is not a loss";
    }
    EXPECT_TRUE(a->app.call);
}

TEST_F(CallRecoveryAcrossNetworks, ASixSecondBlackoutIsRestartedAndAudioComesBack) {
    connect_far();
    blackout(true);
    keep_on_for(6s);
    blackout(false);
    const auto lifted = std::chrono::steady_clock::now();
    ASSERT_TRUE(both_hear_more(2, 10s)) << "audio comes back";
    EXPECT_LT(std::chrono::steady_clock::now() - lifted, 5s);
    ASSERT_TRUE(wait_diags("db-1", "recovered")) << story("db-1");
    ASSERT_TRUE(wait_diags("db-2", "recovered")) << story("db-2");
    const auto restarts = diags("db-1", "ice_restart");
    ASSERT_FALSE(restarts.empty()) << "the caller restarted";
    EXPECT_EQ(restarts.front(), (json{{"attempt", 1}}));
    EXPECT_TRUE(diags("db-2", "ice_restart").empty()) << "only the caller restarts";
    for (const char* user : {"db-1", "db-2"}) {
        SCOPED_TRACE(user);
        const auto states = diags(user, "pc_state");
        EXPECT_NE(std::find(states.begin(), states.end(), json("disconnected")), states.end());
        const auto recovered = diags(user, "recovered").back();
        EXPECT_GE(recovered["after_ms"].get<int>(), 3000) << recovered;
        EXPECT_TRUE(wait_diags(user, "path", 2)) << "a path report after the recovery too";
    }
    EXPECT_EQ(diags("db-1", "recovered").back()["restarts"], restarts.size());
    ASSERT_TRUE(a->app.call);
    EXPECT_EQ(a->app.call->phase, 3);

    // The restart's own peer connections end their checks only seconds after
    // the old path came back, and often fail, as their checks fell into the
    // blackout. The call stays connected through that on both screens, and
    // audio goes on after it.
    ASSERT_TRUE(until([&] { return !brook_phases().empty() && brook_phases().back() == "3"; }))
        << "brook's call screen is connected again\n" << story("db-2");
    const auto brook_said_phases = brook_phases().size();
    bool ada_left_connected = false;
    on_frame = [&] { ada_left_connected |= !a->app.call || a->app.call->phase != 3; };
    EXPECT_TRUE(until(
        [&] {
            return restart_settled("db-1", [](const std::string& e, const json&) { return e == "ice_restart"; }) &&
                   restart_settled("db-2", [](const std::string& e, const json& d) {
                       return e == "remote_sdp" && d == "offer";
                   });
        },
        20s))
        << "the restarted connections settle\n" << story("db-1") << "--\n" << story("db-2");
    EXPECT_TRUE(both_hear_more(2, 10s)) << "audio goes on after the restarted connections settled";
    on_frame = nullptr;
    EXPECT_FALSE(ada_left_connected) << "ada's call screen stays connected\n" << story("db-1");
    EXPECT_EQ(brook_phases().size(), brook_said_phases) << "brook's call screen stays connected\n" << story("db-2");
}

TEST_F(CallRecoveryAcrossNetworks, ThirtyFiveSecondsLostEndsTheCallWithConnectionLost) {
    connect_far();
    const auto began = std::chrono::steady_clock::now();
    blackout(true);
    ASSERT_TRUE(until([&] { return !a->app.call; }, 40s)) << "the call ends";
    const auto ended = std::chrono::steady_clock::now() - began;
    blackout(false);
    EXPECT_GE(ended, 30s);
    EXPECT_LT(ended, 36s);
    ASSERT_TRUE(brook_said("ended")) << "brook's call ends too";
    // Whichever side gave up first ended the call for both.
    std::size_t gave_up = 0;
    for (const char* user : {"db-1", "db-2"}) {
        ASSERT_TRUE(wait_diags(user, "engine_end"));
        if (diags(user, "gave_up").empty()) continue;
        ++gave_up;
        EXPECT_EQ(diags(user, "failed"), (std::vector<json>{{{"error", "connection lost"}}})) << user;
        EXPECT_EQ(diags(user, "stats").back()["final"], true);
    }
    EXPECT_GE(gave_up, 1u);
    // The statistics reached the service every ten seconds on the way.
    const auto stats = diags("db-1", "stats");
    ASSERT_GE(stats.size(), 3u);
    EXPECT_EQ(stats[0]["seconds"], 10);
    EXPECT_EQ(stats[0]["final"], false);
    EXPECT_GT(stats[0]["sent"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(stats[1]["seconds"], 20);
    EXPECT_EQ(stats[1]["received"], 0) << "nothing arrives through the blackout";
    if (!diags("db-1", "gave_up").empty()) {
        EXPECT_GE(diags("db-1", "ice_restart").size(), 5u) << "restarts every five seconds while lost";
        // The call had connected: it dropped. When both gave up, the other
        // side's end may be told first.
        if (diags("db-2", "gave_up").empty()) {
            EXPECT_EQ(notice(), "error: The call dropped.");
        } else {
            EXPECT_TRUE(notice() == "error: The call dropped." || notice() == "Call ended.") << notice();
        }
    }
}

// No usable path from the start: the call is answered but never connects,
// and both sides give up half a minute after the answer.
TEST_F(CallRecoveryAcrossNetworks, AnAnsweredCallWithNoPathEndsOnBothSidesWithinThirtyOneSeconds) {
    start_brook_far();
    blackout(true);
    call_brook();
    ASSERT_TRUE(until([&] { return a->app.call && a->app.call->phase == 2; })) << "brook answers";
    const auto answered = std::chrono::steady_clock::now();
    ASSERT_TRUE(until([&] { return !a->app.call; }, 40s)) << "ada's call ends\n" << story("db-1");
    const auto ada_ended = std::chrono::steady_clock::now() - answered;
    ASSERT_TRUE(brook_said("ended")) << "brook's call ends too\n" << story("db-2");
    const auto brook_ended = std::chrono::steady_clock::now() - answered;
    blackout(false);
    const auto states = diags("db-1", "pc_state");
    EXPECT_EQ(std::find(states.begin(), states.end(), json("connected")), states.end()) << "the path never came up";
    EXPECT_LT(ada_ended, 31s);
    EXPECT_LT(brook_ended, 31s);
    EXPECT_EQ(notice(), "error: The call could not connect.");
}

TEST_F(CallRecoveryAcrossNetworks, TheCallersLiveConnectionBackDuringALossRestartsAtOnce) {
    connect_far();
    blackout(true);
    ASSERT_TRUE(wait_diags("db-1", "ice_restart")) << "the first restart\n" << story("db-1");
    auto conn = svc->wait_connection([](const auto& c) { return c.user == "db-1"; }, 2s);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(svc->drop(conn->id));
    const auto dropped = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_diags("db-1", "socket_back"));
    EXPECT_EQ(diags("db-1", "socket_back").front(), (json{{"answered", true}, {"lost", true}}));
    ASSERT_TRUE(wait_diags("db-1", "ice_restart", 2));
    EXPECT_LT(std::chrono::steady_clock::now() - dropped, 4s) << "not held back by the five seconds between restarts";
    blackout(false);
    EXPECT_TRUE(both_hear_more(2, 10s)) << "audio comes back";
    EXPECT_TRUE(wait_diags("db-1", "recovered"));
}

TEST_F(CallRecoveryAcrossNetworks, ANewAddressOfTheCalleeIsRestartedAndAudioComesBack) {
    connect_far();
    // Every address of brook's link goes, its IPv6 link-local one included.
    const auto pid = std::to_string(brook->pid());
    ASSERT_TRUE(sh("nsenter -t " + pid +
                   " -n sh -c 'ip addr flush dev tw-far && ip addr add 10.77.0.3/24 dev tw-far'"));
    ASSERT_TRUE(wait_diags("db-1", "ice_restart", 1)) << "the caller restarts";
    // Brook's live connection has to notice its dead socket and come back
    // before a restart offer can reach it; the call holds on meanwhile.
    EXPECT_TRUE(both_hear_more(2, 30s)) << "audio comes back\n" << story("db-1");
    ASSERT_TRUE(wait_diags("db-1", "recovered")) << story("db-1");
    ASSERT_TRUE(wait_diags("db-2", "remote_sdp", 2)) << "brook took a restart offer";
    EXPECT_TRUE(a->app.call);
}

// Mouth to ear on the computer's devices, through a private sound server with
// a null sink per device: each client plays into a speaker sink of its own and
// records the monitor of a microphone sink of its own, chosen by its
// environment. This test plays bursts into each microphone sink and listens at
// the other client's speaker sink: 1000 Hz from ada, 1500 Hz from brook, well
// away from the ring tones.
class CallSoundAcrossClients : public CallMediaAcrossClients {
protected:
    static constexpr double k_ada_hz = 1000, k_brook_hz = 1500;

    void SetUp() override {
        std::string why;
        sound = test::SoundServer::start({"ada-mic", "ada-speaker", "brook-mic", "brook-speaker"}, why);
        if (!sound) GTEST_SKIP() << why;
        // This process's own streams are opened, and its routing set, before
        // the service and the clients start threads that read the environment.
        auto heard_ada = sound->ear_on("brook-speaker.monitor", k_ada_hz);
        auto heard_brook = sound->ear_on("ada-speaker.monitor", k_brook_hz);
        auto ada_says = sound->play_into("ada-mic", {k_ada_hz, 8000, 200, 500});
        auto brook_says = sound->play_into("brook-mic", {k_brook_hz, 8000, 200, 500});
        ASSERT_TRUE(heard_ada) << heard_ada.error();
        ASSERT_TRUE(heard_brook) << heard_brook.error();
        ASSERT_TRUE(ada_says) << ada_says.error();
        ASSERT_TRUE(brook_says) << brook_says.error();
        at_brook = std::move(*heard_ada);
        at_ada = std::move(*heard_brook);
        players.push_back(std::move(*ada_says));
        players.push_back(std::move(*brook_says));
        sound->route_this_process("ada-speaker", "ada-mic.monitor");
        brook_env = sound->client_env("brook-speaker", "brook-mic.monitor");
        start({});
        call::audio::use_opener(&call::audio::imp::open);
    }

    void TearDown() override {
        CallMediaAcrossClients::TearDown();
        players.clear();
        at_ada.reset();
        at_brook.reset();
        sound.reset();
    }

    void hear_each_other() override {
        const auto ada_before = at_brook->detector().onsets().size();
        const auto brook_before = at_ada->detector().onsets().size();
        EXPECT_TRUE(at_brook->detector().wait_for(ada_before + 2, 10s))
            << "the tone played into ada's microphone never came out of brook's speaker";
        EXPECT_TRUE(at_ada->detector().wait_for(brook_before + 2, 10s))
            << "the tone played into brook's microphone never came out of ada's speaker";
    }

    std::unique_ptr<test::SoundServer> sound;
    std::vector<std::unique_ptr<test::TonePlayer>> players;
    std::unique_ptr<test::ToneEar> at_ada, at_brook;
};

TEST_F(CallSoundAcrossClients, ATonePlayedIntoEachMicrophoneComesOutOfTheOthersSpeaker) {
    start_brook({"--sound-devices"});
    talk_and_hang_up("host");
    for (const char* user : {"db-1", "db-2"}) {
        SCOPED_TRACE(user);
        const auto opened = diags(user, "audio_open");
        ASSERT_EQ(opened.size(), 1u);
        for (const char* side : {"input", "output"}) {
            ASSERT_TRUE(opened[0].contains(side)) << opened[0];
            EXPECT_EQ(opened[0][side]["rate"], 48000) << opened[0];
            EXPECT_FALSE(opened[0][side].value("device", "fake").starts_with("fake"))
                << "the computer's device, not a stand-in: " << opened[0];
        }
    }
}

// The sound server hangs for 4 s in the middle of a call: both clients'
// devices stop calling back, each watchdog reopens them on its third quiet
// second, and once the server is back the two hear each other again.
TEST_F(CallSoundAcrossClients, ASoundServerStoppedForFourSecondsHasTheDevicesReopenedAndTheCallGoesOn) {
    start_brook({"--sound-devices"});
    call_brook();
    ASSERT_TRUE(until([&] { return a->app.call && a->app.call->phase == 3; })) << "ada reports connected";
    ASSERT_TRUE(brook_said("phase 3")) << "brook reports connected";
    hear_each_other();
    sound->freeze();
    until([] { return false; }, 4s);
    sound->thaw();
    for (const char* user : {"db-1", "db-2"}) {
        SCOPED_TRACE(user);
        ASSERT_TRUE(wait_diags(user, "audio_reopen"));
        // Both directions stall with the server; either may be seen first.
        json first = diags(user, "audio_reopen").front();
        EXPECT_TRUE(first.value("reason", "") == "mic_stalled" || first.value("reason", "") == "speaker_stalled")
            << first;
        first.erase("reason");
        EXPECT_EQ(first, (json{{"attempt", 1}, {"fallback", true}}));
        EXPECT_TRUE(wait_diags(user, "audio_open", 2)) << "the devices opened again";
    }
    hear_each_other();
    ASSERT_TRUE(a->app.call) << "the call goes on";
    for (const char* user : {"db-1", "db-2"}) EXPECT_TRUE(diags(user, "audio_gave_up").empty()) << user;
}

}  // namespace
}  // namespace tarnwick::app
