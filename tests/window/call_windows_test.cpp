// Voice calls between two real clients, each in its own window and playing
// into its own null sink of a private sound server, against the local
// service: A calls B; the ringback sounds at A and the ring at B; B sees the
// incoming-call bar on a wide window and the whole call screen on a narrow
// one; answering puts both on the call screen and silences both tones;
// declining and hanging up bring both back to where they were; a private
// message blips, except during a call. Screenshots of both views in every
// palette, narrow and wide (call-<view>-<palette>-<width>.png).
#include <gtest/gtest.h>

#include <chrono>

#include "support/rig.hpp"
#include "support/sound_listener.hpp"
#include "support/sound_server.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "contacts": [{"from": "ada", "to": "brook", "status": "accepted"}]
})";

constexpr const char* k_palettes[] = {"midnight", "light", "graphite", "paper"};

class CallWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        sound = test::SoundServer::start({"ada-mic", "ada-speaker", "brook-mic", "brook-speaker"}, no_sound);
    }

    // A signed-in client playing into its own speaker sink and recording
    // its own microphone sink.
    std::unique_ptr<test::RigClient> signed_in(const std::string& name, const std::string& size = "1180x780") {
        auto c = world.client(name, size, sound ? sound->client_env(name + "-speaker", name + "-mic.monitor")
                                                : std::map<std::string, std::string>{});
        EXPECT_TRUE(c && c->wait_screen("sign-in")) << name;
        EXPECT_TRUE(c->sign_in(name, "secret-" + name)) << name;
        EXPECT_TRUE(c->wait_screen("home")) << name;
        return c;
    }
    // What the test hears of a client's speaker.
    std::unique_ptr<test::SoundListener> ear(const std::string& name) {
        auto heard = sound->listen(name + "-speaker.monitor");
        EXPECT_TRUE(heard) << heard.error();
        return heard ? std::move(*heard) : nullptr;
    }

    test::RigWorld world{k_seed};
    std::unique_ptr<test::SoundServer> sound;
    std::string no_sound;  // why there is no sound server, if there is none
};

TEST_F(CallWindows, ABarOnAWideWindowBothTonesUntilTheAnswerThenBothOnTheCallScreenUntilTheHangUp) {
    if (!sound) GTEST_SKIP() << no_sound;
    auto ada = signed_in("ada");
    auto brook = signed_in("brook");
    auto ada_ear = ear("ada");
    auto brook_ear = ear("brook");
    ASSERT_TRUE(ada_ear && brook_ear);

    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(ada->wait_screen("call"));
    EXPECT_TRUE(ada->wait("Calling…"));
    EXPECT_TRUE(ada_ear->wait_tone(425, 0.05, 10s)) << "the ringback at the caller";

    ASSERT_TRUE(brook->wait("Incoming voice call"));
    EXPECT_TRUE(brook->wait("Ada Lovelace"));
    EXPECT_TRUE(brook->wait_screen("home")) << "a wide window keeps its screen under the bar";
    auto accept = brook->widget_id("incoming-call-accept");
    ASSERT_TRUE(accept);
    EXPECT_NEAR(accept->x1 - accept->x0, 36, 0.5f) << "the bar's small button";
    EXPECT_TRUE(brook_ear->wait_tone(659, 0.1, 10s)) << "the ring at the callee";
    EXPECT_TRUE(brook_ear->wait_tone(784, 0.1, 10s));

    ASSERT_TRUE(brook->click_id("incoming-call-accept"));
    ASSERT_TRUE(brook->wait_screen("call"));
    EXPECT_TRUE(brook->wait("End"));
    EXPECT_TRUE(brook->wait("Mute"));
    EXPECT_TRUE(ada->wait("End"));
    EXPECT_TRUE(brook_ear->wait_silence(1500ms, 10s)) << "the ring stops on the answer";
    EXPECT_TRUE(ada_ear->wait_silence(1500ms, 10s)) << "and so does the ringback";

    ASSERT_TRUE(brook->click("Mute"));
    EXPECT_TRUE(brook->wait("Unmute"));

    ASSERT_TRUE(ada->click("End"));
    EXPECT_TRUE(ada->wait_screen("home"));
    EXPECT_TRUE(brook->wait_screen("home"));
}

// The call as people make it: ada opens the private conversation and calls
// from its header, brook answers from the bar, and what each says into the
// microphone (bursts of a tone of their own) comes out of the other's
// speaker, both ways, for several seconds of the call.
TEST_F(CallWindows, ACallFromTheHeaderAnsweredFromTheBarCarriesEachSidesVoiceToTheOther) {
    if (!sound) GTEST_SKIP() << no_sound;
    auto ada = signed_in("ada");
    auto brook = signed_in("brook");
    constexpr double ada_hz = 1000, brook_hz = 1500;
    auto ada_voice = sound->play_into("ada-mic", {ada_hz, 8000, 200, 500});
    auto brook_voice = sound->play_into("brook-mic", {brook_hz, 8000, 200, 500});
    ASSERT_TRUE(ada_voice && brook_voice) << (ada_voice ? brook_voice.error() : ada_voice.error());
    auto at_ada = sound->ear_on("ada-speaker.monitor", brook_hz);
    auto at_brook = sound->ear_on("brook-speaker.monitor", ada_hz);
    ASSERT_TRUE(at_ada && at_brook) << (at_ada ? at_brook.error() : at_ada.error());

    ASSERT_TRUE(ada->wait("Brook Mendel"));
    ASSERT_TRUE(ada->open_pm("db-2"));
    ASSERT_TRUE(ada->wait_screen("conversation"));
    ASSERT_TRUE(ada->click_id("voice-call"));
    ASSERT_TRUE(ada->wait_screen("call"));
    ASSERT_TRUE(brook->wait("Incoming voice call"));
    EXPECT_EQ((*at_brook)->detector().onsets().size(), 0u) << "nothing of ada is heard before the answer";
    ASSERT_TRUE(brook->click_id("incoming-call-accept"));
    ASSERT_TRUE(brook->wait_screen("call"));
    ASSERT_TRUE(ada->wait("End"));
    ASSERT_TRUE(brook->wait("End"));

    // Two bursts a second: six each way is three seconds of the call.
    const auto& heard_by_brook = (*at_brook)->detector();
    const auto& heard_by_ada = (*at_ada)->detector();
    const auto brook_before = heard_by_brook.onsets().size();
    const auto ada_before = heard_by_ada.onsets().size();
    EXPECT_TRUE(heard_by_brook.wait_for(brook_before + 6, 30s))
        << "ada's voice at brook's speaker: " << heard_by_brook.onsets().size() - brook_before << " bursts";
    EXPECT_TRUE(heard_by_ada.wait_for(ada_before + 6, 30s))
        << "brook's voice at ada's speaker: " << heard_by_ada.onsets().size() - ada_before << " bursts";
    ASSERT_TRUE(ada->shot("call-connected-audio-wide"));

    ASSERT_TRUE(brook->click("End"));
    EXPECT_TRUE(brook->wait_screen("home"));
    EXPECT_TRUE(ada->wait_gone("End"));
}

// People call again: a second call between the same two clients, after the
// first was hung up, rings and connects as the first did.
TEST_F(CallWindows, ASecondCallAfterAHangUpRingsAndConnectsAgain) {
    if (!sound) GTEST_SKIP() << no_sound;
    auto ada = signed_in("ada");
    auto brook = signed_in("brook");
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        ASSERT_TRUE(ada->ok("call db-2"));
        ASSERT_TRUE(brook->wait("Incoming voice call", 15s));
        ASSERT_TRUE(brook->click_id("incoming-call-accept"));
        ASSERT_TRUE(ada->wait("End"));
        ASSERT_TRUE(brook->wait("End"));
        ASSERT_TRUE(ada->click("End"));
        ASSERT_TRUE(ada->wait_screen("home"));
        ASSERT_TRUE(brook->wait_screen("home"));
        ASSERT_TRUE(brook->wait_gone("End"));
    }
}

TEST_F(CallWindows, ANarrowWindowRingsOnTheWholeScreenAndDecliningReturnsBoth) {
    if (!sound) GTEST_SKIP() << no_sound;
    auto ada = signed_in("ada");
    auto brook = signed_in("brook", "560x780");
    auto brook_ear = ear("brook");
    ASSERT_TRUE(brook_ear);

    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(brook->wait_screen("call"));
    EXPECT_TRUE(brook->wait("Incoming voice call"));
    auto accept = brook->control("Accept");
    ASSERT_TRUE(accept);
    EXPECT_NEAR(accept->x1 - accept->x0, 64, 0.5f) << "the call screen's round button";
    EXPECT_TRUE(brook_ear->wait_tone(659, 0.1, 10s));

    ASSERT_TRUE(brook->size(1180, 780));
    EXPECT_TRUE(brook->wait_screen("home")) << "widened, the ringing call becomes the bar";
    ASSERT_TRUE(brook->size(560, 780));
    EXPECT_TRUE(brook->wait_screen("call"));

    ASSERT_TRUE(brook->click("Decline"));
    EXPECT_TRUE(brook->wait_screen("home"));
    EXPECT_TRUE(brook_ear->wait_silence(1500ms, 10s));
    EXPECT_TRUE(ada->wait("The call was declined."));
    EXPECT_TRUE(ada->wait_screen("home"));
}

TEST_F(CallWindows, APrivateMessageBlipsButNotDuringACall) {
    if (!sound) GTEST_SKIP() << no_sound;
    auto ada = signed_in("ada");
    auto brook = signed_in("brook");
    auto brook_ear = ear("brook");
    ASSERT_TRUE(brook_ear);

    ASSERT_TRUE(ada->ok("pm db-2 hello"));
    EXPECT_TRUE(brook_ear->wait_tone(880, 0.05, 10s)) << "the message sound";

    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(brook->wait("Incoming voice call"));
    ASSERT_TRUE(brook->click_id("incoming-call-accept"));
    ASSERT_TRUE(brook->wait("End"));
    ASSERT_TRUE(brook_ear->wait_silence(1500ms, 10s));
    const auto during = Clock::now();
    // The message and the hang-up travel in this order on one connection, so
    // the message arrives while the call still runs there.
    ASSERT_TRUE(ada->ok("pm db-2 during the call"));
    ASSERT_TRUE(ada->click("End"));
    ASSERT_TRUE(brook->wait_screen("home"));
    const auto ended = Clock::now();
    ASSERT_TRUE(ada->ok("pm db-2 after the call"));
    auto heard = brook_ear->wait_tone_time(880, 0.05, 10s);
    ASSERT_TRUE(heard) << "a message after the call blips again";
    EXPECT_GT(*heard, ended) << "the message during the call made no sound ("
                              << std::chrono::duration_cast<std::chrono::milliseconds>(*heard - during).count()
                              << " ms after it)";
}

TEST_F(CallWindows, ScreenshotsOfTheBarAndTheCallScreenInEveryPalette) {
    auto ada = signed_in("ada");
    auto brook = signed_in("brook");
    // The call screen names a contact once the contact list is in.
    ASSERT_TRUE(ada->wait("Brook Mendel"));
    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(brook->wait("Incoming voice call"));
    ASSERT_TRUE(ada->wait("Calling…"));
    for (const char* palette : k_palettes) {
        ASSERT_TRUE(brook->theme(palette));
        EXPECT_TRUE(brook->shot(std::string("call-bar-") + palette + "-wide"));
        ASSERT_TRUE(ada->theme(palette));
        EXPECT_TRUE(ada->shot(std::string("call-calling-") + palette + "-wide"));
    }
    ASSERT_TRUE(brook->size(560, 780));
    ASSERT_TRUE(brook->wait_screen("call"));
    for (const char* palette : k_palettes) {
        ASSERT_TRUE(brook->theme(palette));
        EXPECT_TRUE(brook->shot(std::string("call-ringing-") + palette + "-narrow"));
    }
    ASSERT_TRUE(brook->click("Accept"));
    ASSERT_TRUE(brook->wait("End"));
    ASSERT_TRUE(ada->wait("End"));
    ASSERT_TRUE(brook->click("Mute"));
    ASSERT_TRUE(brook->wait("Unmute"));
    for (const char* palette : k_palettes) {
        ASSERT_TRUE(brook->theme(palette));
        EXPECT_TRUE(brook->shot(std::string("call-connecting-muted-") + palette + "-narrow"));
        ASSERT_TRUE(ada->theme(palette));
        EXPECT_TRUE(ada->shot(std::string("call-connecting-") + palette + "-wide"));
    }
    ASSERT_TRUE(ada->click("End"));
    EXPECT_TRUE(brook->wait_screen("home"));
}

}  // namespace
}  // namespace tarnwick
