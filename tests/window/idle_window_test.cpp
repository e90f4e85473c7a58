// The window is quiet: every screen, left alone in a real window, draws no
// frame beyond the timers its screen names (the room header's connection
// dot only where its tint or note would change, which a connection that
// answers its keep-alive never reaches; a ringing call's pulse and the typing
// pill where they have moved a pixel, a connected call's clock twice a
// second), and what animates every frame draws at most 60 a second. Each scene prints its frames and processor
// time ("idle <scene>: ..."); TARNWICK_IDLE_SECONDS stretches the window.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "support/idle.hpp"
#include "support/rig.hpp"
#include "support/seeds.hpp"
#include "support/sound_server.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

constexpr double k_dot_per_second = 0.0;      // the connection dot, its keep-alive answered
// A ringing call's pulse moves a pixel at a time: ten out and ten back in a
// cycle of pi seconds.
constexpr double k_pulse_per_second = 21 / 3.14159 + 1;
// The typing pill's three dots rise and fall three pixels each in 1.2 s:
// some 16 steps a second, and a few frames as the pill comes.
constexpr double k_pill_per_second = 20;
constexpr double k_call_clock_per_second = 2.0;
constexpr double k_most_per_second = 60.0;
constexpr double k_caret_per_second = 2 / 1.2;  // a focused field's caret: on, then off, every 1.2 s

std::string seed() {
    nlohmann::json s = test::ada_and_brook();
    test::add_lines(s, {.count = 1000,
                        .from = [](int i) { return i % 3 ? "ada" : "brook"; },
                        .text = [](int i) {
                            return fmt::format("Line {} of the room: the quick brown fox jumps over the lazy dog.", i);
                        },
                        .ts = [](int i) {
                            return fmt::format("2026-12-{:02}T{:02}:{:02}:00Z", 10 + i / 200, i / 60 % 24, i % 60);
                        }});
    return s.dump();
}

class IdleWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    std::unique_ptr<test::RigClient> ada(const std::map<std::string, std::string>& env = {}) {
        auto c = world.client("ada", "1180x780", env);
        EXPECT_TRUE(c && c->wait_screen("sign-in"));
        EXPECT_TRUE(c->sign_in("ada", "secret-ada"));
        EXPECT_TRUE(c->wait_screen("home"));
        return c;
    }
    // The room open and shown at its end.
    bool open_general(test::RigClient& c) {
        return c.open_room(1) && c.wait_screen("conversation") &&
               c.wait("Line 999 of the room: the quick brown fox jumps over the lazy dog.");
    }
    // The header's members tool, labelled with its count ("1/2").
    static bool click_members(test::RigClient& c) {
        for (const auto& w : c.log())
            if (w.role == "button" && w.label.find('/') != std::string::npos && std::isdigit(w.label[0]))
                return c.click_at(w);
        return false;
    }
    // Quiet for the window: no more frames than the timers allow.
    void expect_quiet(test::RigClient& c, const std::string& scene, double per_second,
                      std::chrono::milliseconds window = test::idle_window()) {
        const auto log = c.log();
        if (std::any_of(log.begin(), log.end(), [](const test::RigWidget& w) { return w.focused; }))
            per_second += k_caret_per_second;
        auto f = test::measure_idle(c, scene, window);
        ASSERT_TRUE(f) << scene << ": the client did not answer";
        EXPECT_LE(f->drawn, test::allowed_frames(f->seconds, per_second))
            << scene << ": " << f->drawn << " frames drawn in " << f->seconds << " s";
        EXPECT_LE(f->run, test::allowed_frames(f->seconds, per_second))
            << scene << ": " << f->run << " frames run in " << f->seconds << " s";
    }

    test::RigWorld world{seed()};
};

TEST_F(IdleWindow, TheSignInScreenDrawsNothingWhileLeftAlone) {
    auto c = world.client("ada");
    ASSERT_TRUE(c && c->wait_screen("sign-in"));
    expect_quiet(*c, "sign-in", 0);
}

// The keep-alive's answers (every 5 s, here four a second) are taken by the
// frame step and draw nothing.
TEST_F(IdleWindow, TheDashboardDrawsNothingForKeepAliveAnswers) {
    auto c = ada();
    std::thread answers([&] {
        // The pace of the answers, not a wait for the client; they last
        // through the settling and the measure.
        const auto until = std::chrono::steady_clock::now() + 3s + test::idle_window();
        while (std::chrono::steady_clock::now() < until) {
            world.service->push_user("db-1", R"({"type":"Pong"})");
            std::this_thread::sleep_for(250ms);
        }
    });
    auto f = test::measure_idle(*c, "dashboard, keep-alive answers four a second");
    answers.join();
    ASSERT_TRUE(f);
    EXPECT_LE(f->drawn, test::allowed_frames(f->seconds, 0));
    EXPECT_GE(f->turns, f->seconds * 2) << "the answers were not taken while they came";
    expect_quiet(*c, "dashboard", 0);
}

TEST_F(IdleWindow, ARoomAtItsEndAndScrolledUpDrawsOnlyItsConnectionDot) {
    auto c = ada();
    ASSERT_TRUE(open_general(*c));
    expect_quiet(*c, "room at its end, 1,000 lines", k_dot_per_second);
    ASSERT_TRUE(c->ok("wheel 1 @590,320"));
    expect_quiet(*c, "room scrolled up one notch", k_dot_per_second);
    ASSERT_TRUE(click_members(*c));
    ASSERT_TRUE(c->wait("Members"));
    expect_quiet(*c, "room with the details pane", k_dot_per_second);
    ASSERT_TRUE(click_members(*c));
    ASSERT_TRUE(c->click_id("composer-emoji"));
    // Its search field takes the focus once the catalogue is in; measured before, the caret's frames count against it.
    ASSERT_TRUE(c->wait_focus("emoji-search"));
    // Its pictures come in after it opens: stretches of a second until one
    // is as quiet as the picker must then stay (they have all landed), for
    // as long as the slowest machine may take.
    for (const auto end = std::chrono::steady_clock::now() + test::patient(60s);;) {
        auto f = test::measure_idle(*c, "emoji picker, its pictures landing", 1s);
        ASSERT_TRUE(f) << "the client did not answer";
        if (f->drawn <= test::allowed_frames(f->seconds, k_dot_per_second)) break;
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the emoji picker never stopped drawing";
    }
    expect_quiet(*c, "room with the emoji picker", k_dot_per_second);
}

// The connection dot's look changes 11 s after the last keep-alive answer:
// answered all along, that time never comes, however long the room is left.
TEST_F(IdleWindow, ARoomAtItsEndDrawsNothingWhileItsKeepAliveIsAnswered) {
    auto c = ada();
    ASSERT_TRUE(open_general(*c));
    const auto window = std::max<std::chrono::milliseconds>(test::idle_window(), 13s);
    std::thread answers([&] {
        // The pace of the answers, not a wait for the client.
        const auto until = std::chrono::steady_clock::now() + 2s + window;
        while (std::chrono::steady_clock::now() < until) {
            world.service->push_user("db-1", R"({"type":"Pong"})");
            std::this_thread::sleep_for(250ms);
        }
    });
    auto f = test::measure_idle(*c, "room at its end, keep-alive answered", window);
    answers.join();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->drawn, 0) << "a frame was drawn although every keep-alive was answered";
}

// A modal over the dashboard: its scrolling body settles once and stays still.
TEST_F(IdleWindow, AnOpenDialogDrawsNothingBeyondItsCaret) {
    auto c = ada();
    ASSERT_TRUE(c->click("Create Room"));
    ASSERT_TRUE(c->wait("Private room — only people you invite can join."));
    expect_quiet(*c, "the create-room dialog", 0);
}

TEST_F(IdleWindow, AnEmptyPrivateConversationDrawsOnlyItsConnectionDot) {
    auto c = ada();
    ASSERT_TRUE(c->open_pm("db-2"));
    ASSERT_TRUE(c->wait_screen("conversation"));
    expect_quiet(*c, "empty private conversation", k_dot_per_second);
}

TEST_F(IdleWindow, TheSettingsPageDrawsNothingWhileLeftAlone) {
    auto c = ada();
    ASSERT_TRUE(c->ok("open-settings"));
    ASSERT_TRUE(c->wait_screen("settings"));
    expect_quiet(*c, "settings", 0);
}

// The typing pill draws a frame where one of its dots has moved a pixel.
TEST_F(IdleWindow, TheTypingPillDrawsOnlyWhenADotHasMovedAPixel) {
    auto c = ada();
    ASSERT_TRUE(open_general(*c));
    world.service->push_user("db-1", R"({"type":"Typing","from":"db-2","name":"Brook Mendel","room_id":1})");
    ASSERT_TRUE(c->wait("Brook Mendel is typing"));
    // The pill lasts 5 s from the push.
    auto f = test::measure_idle(*c, "typing pill", 3s, 0ms);
    ASSERT_TRUE(f);
    const auto log = c->log();
    const bool caret = std::any_of(log.begin(), log.end(), [](const test::RigWidget& w) { return w.focused; });
    EXPECT_LE(f->drawn, test::allowed_frames(f->seconds, k_pill_per_second + (caret ? k_caret_per_second : 0)));
    EXPECT_GT(f->drawn, 0) << "the dots stopped moving";
}

// A burst of 100 messages a second into the room at its end: every one is
// shown, at most 60 frames a second.
TEST_F(IdleWindow, ABurstOfMessagesDrawsAtMostSixtyFramesASecond) {
    auto c = ada();
    ASSERT_TRUE(open_general(*c));
    constexpr int k_burst = 300;
    std::thread sender([&] {
        // The pace of the burst itself, not a wait for the client.
        for (int i = 0; i < k_burst; ++i) {
            world.service->push_user("db-1", fmt::format(R"({{"type":"UserChat","id":"db-2","message_id":"burst-{}",)"
                                                         R"("message":"Burst line {}"}})",
                                                         i, i));
            std::this_thread::sleep_for(10ms);
        }
    });
    auto f = test::measure_idle(*c, "a burst of 100 messages a second", 2s, 300ms);
    sender.join();
    ASSERT_TRUE(f);
    EXPECT_LE(f->drawn, test::allowed_frames(f->seconds, k_most_per_second));
    EXPECT_TRUE(c->wait(fmt::format("Burst line {}", k_burst - 1))) << "the last message of the burst is not shown";
}

// Two clients: the caller's "Calling…" and the callee's ringing bar pulse at
// about 30 frames a second; once connected only the call's clock moves.
TEST_F(IdleWindow, ACallDrawsItsPulseWhileRingingAndOnlyItsClockOnceConnected) {
    std::string no_sound;
    auto sound = test::SoundServer::start({"ada", "brook"}, no_sound);
    if (!sound) GTEST_SKIP() << no_sound;
    auto a = ada(sound->client_env("ada", "ada.monitor"));
    auto b = world.client("brook", "1180x780", sound->client_env("brook", "brook.monitor"));
    ASSERT_TRUE(b && b->wait_screen("sign-in"));
    ASSERT_TRUE(b->sign_in("brook", "secret-brook"));
    ASSERT_TRUE(b->wait_screen("home"));
    ASSERT_TRUE(a->ok("call db-2"));
    ASSERT_TRUE(b->wait("Incoming voice call"));
    // Both ringing stretches end well within the call's ring time (35 s),
    // however long the quiet stretches are made.
    const auto ring_window = std::min(test::idle_window(), std::chrono::milliseconds(12s));
    auto ringing = test::measure_idle(*a, "ringing call (the caller's call screen)", ring_window);
    ASSERT_TRUE(ringing);
    EXPECT_LE(ringing->drawn, test::allowed_frames(ringing->seconds, k_pulse_per_second));
    EXPECT_GT(ringing->drawn, 0) << "the pulse stopped";
    expect_quiet(*b, "ringing call (the callee's bar)", 0, ring_window);
    ASSERT_TRUE(b->click_id("incoming-call-accept"));
    ASSERT_TRUE(b->wait_screen("call"));
    ASSERT_TRUE(b->wait_gone("Connecting…", 20s));
    expect_quiet(*b, "connected call", k_call_clock_per_second);
}

}  // namespace
}  // namespace tarnwick
