// How calls end when something else ends first, between two real clients in
// their own windows on the local service: the callee signs out while it
// rings, or loses its link for longer than the service lets a call ring
// (through a proxy that is cut); a ring left behind must stop, and the next
// call must ring. And a connected call whose media process is killed says
// that the call dropped, not that it could not connect.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <thread>
#include <iterator>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/fault_proxy.hpp"
#include "support/palette_shots.hpp"
#include "support/rig.hpp"
#include "support/sound_listener.hpp"
#include "support/sound_server.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "contacts": [{"from": "ada", "to": "brook", "status": "accepted"}]
})";

class CallEndings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        sound = test::SoundServer::start({"ada-mic", "ada-speaker", "brook-mic", "brook-speaker"}, no_sound);
    }

    std::unique_ptr<test::RigClient> signed_in(const std::string& name) {
        auto c = world.client(name, "1180x780",
                              sound ? sound->client_env(name + "-speaker", name + "-mic.monitor")
                                    : std::map<std::string, std::string>{});
        EXPECT_TRUE(c && c->wait_screen("sign-in")) << name;
        EXPECT_TRUE(c->sign_in(name, "secret-" + name)) << name;
        EXPECT_TRUE(c->wait_screen("home")) << name;
        return c;
    }

    std::unique_ptr<test::SoundListener> ear(const std::string& name) {
        if (!sound) return nullptr;
        auto heard = sound->listen(name + "-speaker.monitor");
        EXPECT_TRUE(heard) << heard.error();
        return heard ? std::move(*heard) : nullptr;
    }

    // What a client shows now, for a failure's message.
std::string shown(test::RigClient& c) {
    std::string out;
    for (const auto& w : c.log())
        if (!w.label.empty()) out += "[" + w.label + "] ";
    return out;
}

// Ada calls again and brook's bar rings with the new call; answered, both
    // are in the call. The stale call swallowed nothing.
    void next_call_rings_and_connects(test::RigClient& ada, test::RigClient& brook) {
        ASSERT_TRUE(ada.ok("call db-2"));
        ASSERT_TRUE(ada.wait_screen("call"));
        ASSERT_TRUE(brook.wait("Incoming voice call", 15s)) << "the new call was swallowed";
        ASSERT_TRUE(brook.click_id("incoming-call-accept"));
        ASSERT_TRUE(brook.wait_screen("call"));
        EXPECT_TRUE(ada.wait("End"));
        EXPECT_TRUE(brook.wait("End"));
        ASSERT_TRUE(ada.click("End"));
        EXPECT_TRUE(brook.wait_screen("home"));
    }

    // A client signed in through the proxy: the sign-in's look-up of the
    // account's server names the proxy too, or the client would leave it.
    std::unique_ptr<test::RigClient> through(test::FaultProxy& proxy, const std::string& name) {
        world.base_urls[name] = proxy.base_url();
        local_service::Scripted here;
        here.body = nlohmann::json{{"base_url", proxy.base_url()}}.dump();
        world.service->script_next("POST /auth/locate", here);
        auto c = signed_in(name);
        EXPECT_TRUE(world.service->wait_connection(
            [&](const local_service::ConnectionInfo& k) { return k.user == "db-2" && k.joined; }, 10s));
        return c;
    }

    // Until the service has seen brook's connection go (a cut proxy ends it
    // a moment later than it is told to).
    bool brook_gone() {
        for (int i = 0; i < 200; ++i) {
            auto all = world.service->connections();
            if (std::none_of(all.begin(), all.end(), [](const auto& c) { return c.user == "db-2"; })) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    test::RigWorld world{k_seed};
    std::unique_ptr<test::SoundServer> sound;
    std::string no_sound;
};

TEST_F(CallEndings, SigningOutWhileItRingsEndsTheCallAndTheNextOneRings) {
    auto ada = signed_in("ada");
    auto brook = signed_in("brook");
    auto brook_ear = ear("brook");

    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(ada->wait_screen("call"));
    ASSERT_TRUE(brook->wait("Incoming voice call"));
    if (brook_ear) {
        EXPECT_TRUE(brook_ear->wait_tone(659, 0.1, 10s)) << "the ring at the callee";
    }
    EXPECT_TRUE(test::every_palette_shots(*brook, "incoming-call-bar"));

    ASSERT_TRUE(brook->click("Account"));
    ASSERT_TRUE(brook->wait("Sign out", 5s));
    ASSERT_TRUE(brook->click("Sign out"));
    ASSERT_TRUE(brook->wait_screen("sign-in"));
    if (brook_ear) {
        EXPECT_TRUE(brook_ear->wait_silence(1500ms, 10s)) << "the ring plays on while signed out";
    }
    EXPECT_TRUE(ada->wait("The call was declined.", 10s)) << "the caller is left ringing";
    EXPECT_TRUE(ada->wait_screen("home"));

    ASSERT_TRUE(brook->click_id("sign-in-email") && brook->press("A ctrl") && brook->type("brook"));
    ASSERT_TRUE(brook->click_id("sign-in-password") && brook->press("A ctrl") && brook->type("secret-brook"));
    ASSERT_TRUE(brook->press("Enter"));
    ASSERT_TRUE(brook->wait_screen("home"));
    EXPECT_FALSE(brook->wait("Incoming voice call", 2s)) << "the dead call's bar came back";
    if (brook_ear) {
        EXPECT_TRUE(brook_ear->wait_silence(1500ms, 10s));
    }

    next_call_rings_and_connects(*ada, *brook);
}

// Brook's link goes down while the call rings and stays down past the
// service's ring time (30 s): the service ends the call at ada's end and
// cannot tell brook. Brook's ring ends on its own, the bar never comes back
// once the link is mended, and ada's next call rings.
TEST_F(CallEndings, ALinkLostPastTheRingTimeEndsTheRingAndTheNextCallRings) {
    test::FaultProxy proxy(world.service->port());
    ASSERT_TRUE(proxy.listening());
    auto ada = signed_in("ada");
    auto brook = through(proxy, "brook");
    auto brook_ear = ear("brook");

    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(brook->wait("Incoming voice call"));
    proxy.cut();
    const auto cut_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(brook_gone()) << "the cut left brook's connection standing";
    EXPECT_TRUE(ada->wait("No answer.", 40s)) << "the service's ring time ends the call at the caller: " << shown(*ada);
    // Brook's client has only its own clock to go by.
    EXPECT_TRUE(brook->wait_gone("Incoming voice call", 45s)) << "brook rings on for a call that is over";
    EXPECT_GE(std::chrono::steady_clock::now() - cut_at, 25s) << "the ring ended long before the ring time";
    if (brook_ear) {
        EXPECT_TRUE(brook_ear->wait_silence(1500ms, 10s));
    }
    proxy.mend();
    ASSERT_TRUE(world.service->wait_connection(
        [](const local_service::ConnectionInfo& c) { return c.user == "db-2" && c.joined; }, 30s))
        << "brook's link is not back";
    EXPECT_FALSE(brook->wait("Incoming voice call", 2s)) << "the dead call's bar came back";

    next_call_rings_and_connects(*ada, *brook);
}

// The link comes back within the ring time, but the caller gave up
// meanwhile, which the service could not tell brook: asked about the call
// again, it says it no longer knows it, and the bar goes at once instead of
// at the ring time.
TEST_F(CallEndings, ARingingCallTheServiceNoLongerKnowsEndsWhenTheLinkIsBack) {
    test::FaultProxy proxy(world.service->port());
    ASSERT_TRUE(proxy.listening());
    auto ada = signed_in("ada");
    auto brook = through(proxy, "brook");

    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(brook->wait("Incoming voice call"));
    auto held = world.service->wait_connection([](const auto& c) { return c.user == "db-2"; }, 5s);
    ASSERT_TRUE(held);
    proxy.cut();
    // The service must not hear ada's hang-up while brook's old connection
    // still stands: it ends it here as the link's loss would.
    world.service->drop(held->id);
    ASSERT_TRUE(brook_gone()) << "the service still holds brook's connection";
    ASSERT_TRUE(ada->click("End"));
    ASSERT_TRUE(ada->wait_screen("home"));
    const auto mended_at = std::chrono::steady_clock::now();
    proxy.mend();
    EXPECT_TRUE(brook->wait_gone("Incoming voice call", 20s)) << "the forgotten call kept ringing";
    EXPECT_LT(std::chrono::steady_clock::now() - mended_at, 25s) << "it ended only at the ring time";
    EXPECT_TRUE(brook->wait("That call is no longer available.", 5s)) << shown(*brook);

    next_call_rings_and_connects(*ada, *brook);
}

// The media processes ("--call-media") among `root`'s descendants.
std::vector<pid_t> media_processes(pid_t root) {
    std::map<pid_t, pid_t> parent;
    std::map<pid_t, bool> media;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        auto close = line.rfind(')');
        if (close == std::string::npos || close + 2 > line.size()) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        const pid_t pid = std::stoi(name);
        parent[pid] = ppid;
        std::ifstream cmd(entry.path() / "cmdline");
        std::string args((std::istreambuf_iterator<char>(cmd)), {});
        media[pid] = args.find("--call-media") != std::string::npos;
    }
    std::vector<pid_t> out;
    for (const auto& [pid, is_media] : media) {
        if (!is_media) continue;
        for (pid_t up = parent[pid]; up > 1; up = parent.count(up) ? parent[up] : 0)
            if (up == root) {
                out.push_back(pid);
                break;
            }
    }
    return out;
}

TEST_F(CallEndings, AConnectedCallWhoseMediaProcessIsKilledDropped) {
    if (!sound) GTEST_SKIP() << no_sound;
    auto ada = signed_in("ada");
    auto brook = signed_in("brook");
    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(brook->wait("Incoming voice call"));
    ASSERT_TRUE(brook->click_id("incoming-call-accept"));
    // The running time shows only once the call has connected.
    ASSERT_TRUE(ada->wait("0:02", 30s)) << "the call never connected";
    auto media = media_processes(ada->process().pid());
    ASSERT_EQ(media.size(), 1u) << "ada's call runs in one media process";
    ASSERT_EQ(::kill(media[0], SIGKILL), 0);
    EXPECT_TRUE(ada->wait("The call dropped.", 15s));
    EXPECT_FALSE(ada->widget("The call could not connect.")) << "a call that connected did connect";
    EXPECT_TRUE(ada->wait_screen("home"));
}

}  // namespace
}  // namespace tarnwick
