// The call screen and the incoming-call bar through the screen router in
// the headless driver: what each phase says and offers, what the buttons
// do, the mute that waits for the engine, and the switch between the bar
// and the screen as the window's width crosses the phone width.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numbers>

#include "base/channel.hpp"
#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/call/call_status.hpp"
#include "ui/draw.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Each test writes an app::CallState straight into the harness's app state, draws frames through
// ui::draw and reads back the widgets the driver found. Clicks go through the driver too, and
// their effect shows in h.app.call, in h.sent() or on the engine's command channel. The entries in
// h.ctx.commands are how the screen asks for a later frame, which the pulse tests look at. A
// change to the state or the width shows only once another frame has been drawn.
class CallViews : public ::testing::Test {
protected:
    void SetUp() override {
        // The touch-target setting belongs to the theme, not to this fixture, so it is put back
        // here and in TearDown; otherwise it could carry over from one test to the next.
        theme::set_touch_targets(false);
        h.app.token = "t";
        h.app.me->username = "ada";
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
    }
    void TearDown() override { theme::set_touch_targets(false); }

    // Replaces the whole call, so the mute, the start time and the engine handle of an earlier
    // call are gone too.
    void call_in_phase(std::uint8_t phase, bool outgoing = false) {
        app::CallState c;
        c.call_id = "c-7";
        c.peer = "db-2";
        c.peer_name = "Brook Mendel";
        c.outgoing = outgoing;
        c.phase = phase;
        h.app.call = std::move(c);
    }
    void width(float w) { ImGui::GetIO().DisplaySize = {w, 700}; }
    // One frame with the context's one-frame commands forgotten first.
    void frame() {
        // Without this a repaint request from an earlier frame would still be in the list, and
        // asks_later() would be true for a screen that asked for nothing.
        h.ctx.commands.clear();
        d.frame();
    }
    bool asks_later() const {
        return std::any_of(h.ctx.commands.begin(), h.ctx.commands.end(),
                           [](const std::string& c) { return c.rfind("repaint-after:", 0) == 0; });
    }
    bool asked(const std::string& command) const {
        return std::find(h.ctx.commands.begin(), h.ctx.commands.end(), command) != h.ctx.commands.end();
    }

    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1000, 700}};
};

TEST_F(CallViews, EachPhaseShowsItsStateAndItsButtons) {
    struct Case {
        std::uint8_t phase;
        bool outgoing;
        const char* status;
        const char* left;
        const char* right;
        bool pulse;
    };
    const Case cases[] = {
        {0, true, "Calling…", "Mute", "End", true},
        {1, false, "Incoming voice call", "Decline", "Accept", true},
        {2, false, "Connecting…", "Mute", "End", true},
        {3, true, "0:00", "Mute", "End", false},  // connected, no start recorded
        {4, true, "Reconnecting…", "Mute", "End", true},
    };
    width(560);  // narrow, so a call ringing in gets the whole screen too
    for (const Case& c : cases) {
        call_in_phase(c.phase, c.outgoing);
        frame();
        frame();
        // The phase is a uint8_t, which would print as a character without the cast.
        EXPECT_TRUE(d.find("Brook Mendel")) << int(c.phase);
        EXPECT_TRUE(d.find(c.status)) << int(c.phase);
        EXPECT_TRUE(d.find(c.left)) << int(c.phase);
        EXPECT_TRUE(d.find(c.right)) << int(c.phase);
        EXPECT_EQ(asks_later(), c.pulse) << "the pulse animates in every phase but connected";
        EXPECT_EQ(ui::screen_for(h.app), ui::Screen::Call);
    }
}

TEST_F(CallViews, TheRunningTimeCountsWholeMinutesAndSecondsFromTheStart) {
    struct Case {
        std::chrono::seconds since;
        const char* shown;
    };
    call_in_phase(3, true);
    // Minutes are not carried into hours: 3665 s is 61 minutes and 5 seconds and shows as 61:05,
    // while 65 s shows as 1:05 with the seconds padded to two digits.
    for (const Case c : {Case{0s, "0:00"}, Case{59s, "0:59"}, Case{65s, "1:05"}, Case{3665s, "61:05"}}) {
        h.app.call->started = h.ctx.instant - c.since;
        frame();
        EXPECT_TRUE(d.find(c.shown)) << c.shown;
    }
    EXPECT_EQ(ui::running_time(-3s), "0:00") << "a clock that went back shows no negative time";
}

TEST_F(CallViews, ThePulseFadesAsItWidens) {
    const theme::Palette& p = theme::active();
    // Both times fit sin(2t): -π/4 gives -1 and π/4 gives 1, so u runs from 0 to 1. The radius is
    // half of the size 108 plus 8 to 18, that is 62 to 72, while the factor on the colour falls
    // from 0.5 to 0.1.
    const ui::Pulse narrowest = ui::pulse_at(-std::numbers::pi / 4, 108, p);  // sin = -1: u = 0
    EXPECT_FLOAT_EQ(narrowest.radius, 54 + 8);
    EXPECT_EQ(narrowest.colour, theme::scaled(p.accent_line, 0.5f));
    const ui::Pulse widest = ui::pulse_at(std::numbers::pi / 4, 108, p);  // u = 1
    EXPECT_FLOAT_EQ(widest.radius, 54 + 18);
    EXPECT_EQ(widest.colour, theme::scaled(p.accent_line, 0.5f - 0.4f * 1.0f));
}

// The ring moves a pixel at a time and the screen asks for a frame only when
// it has: over one cycle, about twenty frames rather than thirty a second.
TEST_F(CallViews, TheRingingScreenIsDrawnAgainOnlyWhenThePulseHasMovedAPixel) {
    width(560);
    call_in_phase(0, true);
    int frames = 0;
    h.ctx.clock = 0;
    while (h.ctx.clock < ui::k_pulse_cycle) {
        frame();
        ++frames;
        const auto at = std::find_if(h.ctx.commands.begin(), h.ctx.commands.end(),
                                     [](const std::string& c) { return c.rfind("repaint-after:", 0) == 0; });
        // Ends the test here, since without a request there is no time to parse and the loop's
        // clock would never move on.
        ASSERT_NE(at, h.ctx.commands.end()) << "the pulse stopped at " << h.ctx.clock << " s";
        const double ms = std::stod(at->substr(std::string("repaint-after:").size()));
        const long step = ui::pulse_step(h.ctx.clock, 1);
        EXPECT_EQ(ui::pulse_step(h.ctx.clock + (ms - 1) / 1000, 1), step) << "a frame asked for before the ring moved";
        // One millisecond past the time asked for, the step has to be a new one. With the check
        // one millisecond before that time, this pins the request to the moment the ring moves.
        h.ctx.clock += (ms + 1) / 1000;
        EXPECT_NE(ui::pulse_step(h.ctx.clock, 1), step) << "the frame asked for shows the same ring";
    }
    // The radius grows by ten pixels and shrinks by ten, about twenty steps in a cycle; the bounds
    // leave some room around that.
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 22) << "ten pixels out and back";
}

TEST_F(CallViews, TheButtonsCallTheCallActions) {
    width(560);
    call_in_phase(1);
    frame();
    ASSERT_TRUE(d.click("Accept"));
    ASSERT_TRUE(h.app.call);
    EXPECT_EQ(h.app.call->phase, 2);
    EXPECT_EQ(h.sent().back(), "Ws:CallAccept");
    frame();
    // End stands where Accept stood: a press sooner would be the second half
    // of a double-click.
    d.advance(1.0);
    ASSERT_TRUE(d.click("End"));
    EXPECT_FALSE(h.app.call);
    EXPECT_EQ(h.sent().back(), "Ws:CallHangup:c-7");

    call_in_phase(1);
    frame();
    ASSERT_TRUE(d.click("Decline"));
    EXPECT_FALSE(h.app.call);
    EXPECT_EQ(h.sent().back(), "Ws:CallReject:c-7");
    frame();
    EXPECT_EQ(ui::screen_for(h.app), ui::Screen::Home) << "back where the user was";
    EXPECT_FALSE(d.find("Brook Mendel"));
}

TEST_F(CallViews, MuteWaitsInTheStateUntilAnEngineRunsAndThenGoesToIt) {
    call_in_phase(0, true);
    frame();
    ASSERT_TRUE(d.click("Mute"));
    EXPECT_TRUE(h.app.call->muted);
    frame();
    EXPECT_TRUE(d.find("Unmute"));
    EXPECT_FALSE(d.find("Mute"));

    auto [events_tx, events_rx] = make_channel<call::CallEvent>();
    auto [commands_tx, commands_rx] = make_channel<call::engine::EngineCommand>();
    // The handle gets the receiving end of the events and the sending end of the commands. The
    // test keeps commands_rx, so it reads what the engine would be told.
    h.app.call->handle.emplace(std::move(events_rx), commands_tx);
    d.advance(1.0);  // Unmute stands where Mute stood
    ASSERT_TRUE(d.click("Unmute"));
    EXPECT_FALSE(h.app.call->muted);
    auto sent = commands_rx.try_recv();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->kind, (call::engine::EngineCommand{call::engine::EngineCommand::Mute{false}}.kind));
    frame();
    EXPECT_TRUE(d.find("Mute"));
}

TEST_F(CallViews, ARingingCallIsABarOnAWideWindowAndTheScreenOnANarrowOne) {
    call_in_phase(1);
    // The same call goes wide, narrow, wide, narrow, wide, so the switch is tried in both
    // directions. 639 and 640 stand on either side of the limit: 640 already counts as wide.
    for (float w : {1000.f, 639.f, 640.f, 560.f, 1180.f}) {
        width(w);
        frame();
        frame();
        const bool wide = w >= 640;
        EXPECT_EQ(ui::screen_for(h.app), wide ? ui::Screen::Home : ui::Screen::Call) << w;
        EXPECT_TRUE(d.find("Incoming voice call")) << w;
        const auto* accept = d.find("Accept");
        ASSERT_TRUE(accept) << w;
        EXPECT_FLOAT_EQ(accept->rect.GetWidth(), wide ? 36 : 64) << "the bar's small button or the screen's round one";
        if (wide) {
            EXPECT_LT(accept->rect.Max.y, 60) << "the bar sits at the top";
        }
    }
    width(1000);
    frame();
    ASSERT_TRUE(d.click("Accept"));
    EXPECT_EQ(h.app.call->phase, 2);
    frame();
    EXPECT_EQ(ui::screen_for(h.app), ui::Screen::Call) << "once answered the call screen takes over";
    EXPECT_TRUE(d.find("Connecting…"));
}

}  // namespace
}  // namespace tarnwick
