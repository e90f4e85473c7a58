// The screen router in the headless driver: which screen the state calls
// for, the phone flag, the toast's life, the drop hint and the e-mail
// reminder's conditions; and the kit shapes the cards are drawn with.
#include <gtest/gtest.h>

#include <cmath>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/ambient.hpp"
#include "ui/draw.hpp"
#include "ui/home/email_reminder.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "ui/sign_in/login_cards.hpp"

namespace tarnwick {
namespace {

// A null username leaves the field unset, which is what sends a signed-in user to the PickUsername
// screen.
protocol::UserInfo named(const char* username) {
    protocol::UserInfo me;
    me.name = "Ada Lovelace";
    if (username) me.username = username;
    return me;
}

// One App is changed step by step and most flags stay set, so each check also shows which of the
// states in force at that moment wins. Moving a step changes what the later ones prove.
TEST(ScreenFor, ThePrecedenceOfTheFullWindowStates) {
    app::App a;
    EXPECT_EQ(ui::screen_for(a), ui::Screen::SignIn);
    a.restoring = true;
    EXPECT_EQ(ui::screen_for(a), ui::Screen::Splash);
    a.restoring = false;
    a.reset_form = app::ResetForm{};
    EXPECT_EQ(ui::screen_for(a), ui::Screen::Reset);
    a.signup_mode = true;  // sign-up wins over a reset form
    EXPECT_EQ(ui::screen_for(a), ui::Screen::SignUp);
    // The reset form and the sign-up flag are still set here, so this also shows that a token
    // outranks both of them.
    a.token = "t";
    a.settings_open = true;
    a.admin_open = true;
    EXPECT_EQ(ui::screen_for(a), ui::Screen::Settings) << "no profile yet: the signed-in layout";
    // A profile that lacks a username comes before the settings and admin pages, although both are
    // still open.
    a.me = named(nullptr);
    EXPECT_EQ(ui::screen_for(a), ui::Screen::PickUsername);
    a.me = named("ada");
    a.call = app::CallState{};
    a.call->phase = 1;  // ringing in on a wide window: the bar, not the screen
    EXPECT_EQ(ui::screen_for(a), ui::Screen::Settings);
    a.narrow = true;
    EXPECT_EQ(ui::screen_for(a), ui::Screen::Call);
    a.narrow = false;
    // The same wide window that kept the settings page in phase 1 gives way to the call screen in
    // phase 3.
    a.call->phase = 3;
    EXPECT_EQ(ui::screen_for(a), ui::Screen::Call);
    // With the call and then the settings page gone, the admin panel shows up, having been open
    // underneath the whole time.
    a.call.reset();
    a.settings_open = false;
    EXPECT_EQ(ui::screen_for(a), ui::Screen::Admin);
    a.admin_open = false;
    EXPECT_EQ(ui::screen_for(a), ui::Screen::Home);
    a.view = app::View::room_of(3);
    EXPECT_EQ(ui::screen_for(a), ui::Screen::Conversation);
}

// The harness starts without a user here. Token and profile are set by hand, so a test can sign
// out simply by clearing the token.
class Router : public ::testing::Test {
protected:
    void SetUp() override {
        theme::set_touch_targets(false);
        h.app.token = "t";
        h.app.me = named("ada");
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
    }
    // This writes to the current ImGui context, so the driver's context has to be the current one
    // when it is called.
    void resize(float w) { ImGui::GetIO().DisplaySize = {w, 600}; }

    test::AppHarness h;
    test::Driver d{{1000, 600}};
};

TEST_F(Router, ThePhoneFlagFlipsBelow640AndTheSpacingFollowsEachCrossing) {
    ImGui::SetCurrentContext(d.context());
    // The widths cross the limit three times, down, up and down again, with 639 as a step that
    // crosses nothing. The last one leaves the flag set, which the signed-out check relies on.
    for (float w : {640.f, 639.9f, 639.f, 800.f, 560.f}) {
        resize(w);
        d.frame();
        const bool phone = w < 640;
        EXPECT_EQ(h.app.narrow, phone) << w;
        EXPECT_EQ(theme::spacing(), theme::spacing_for(phone)) << w;
    }
    // Signed out the flag stays as it was.
    h.app.token.reset();
    // A width of 900 would clear the flag if the router still updated it, so a flag that stays
    // true proves it was left alone.
    resize(900);
    d.frame();
    EXPECT_TRUE(h.app.narrow);
    // The setting belongs to the theme and not to this fixture, so it is put back for the tests
    // that run afterwards.
    theme::set_touch_targets(false);
}

TEST_F(Router, TheToastLastsUntilTheFirstFrameAfterItsDeadline) {
    h.app.notice(h.ctx, "Saved.");
    // A notice lives for four seconds of the context's clock, which the test moves by hand.
    EXPECT_DOUBLE_EQ(h.app.toast->until, h.ctx.clock + 4);
    d.frame();
    EXPECT_TRUE(d.find("Saved."));
    EXPECT_NE(std::find(h.ctx.commands.begin(), h.ctx.commands.end(), "repaint-after:200"), h.ctx.commands.end())
        << "the toast leaves only with a repaint";
    // The deadline itself still belongs to the toast's life; only a clock strictly past it, here
    // by a millisecond, removes the toast.
    h.ctx.clock += 4;  // at the deadline: still there
    d.frame();
    EXPECT_TRUE(d.find("Saved."));
    h.ctx.clock += 0.001;
    d.frame();
    // The frame clears the toast from the state and does not merely stop drawing it.
    EXPECT_FALSE(h.app.toast);
    EXPECT_FALSE(d.find("Saved."));
}

TEST_F(Router, SignedOutTheCardAndItsToastShowButNoDropHint) {
    h.app.token.reset();
    // This toast ran out a second before the first frame, so the router has to drop it without
    // showing it once.
    h.app.toast = app::Toast{"Old news", h.ctx.clock - 1, false};
    // Dragging stays on to the end of the test, so the missing hint is due to the signed-out state
    // and not to there being no files.
    h.ctx.dragging = true;
    d.frame();
    EXPECT_TRUE(d.find("Sign in")) << "no sign-in card";
    EXPECT_FALSE(d.find("Old news"));
    EXPECT_FALSE(h.app.toast) << "a stale toast is cleared unseen";
    EXPECT_FALSE(d.find("Open a conversation to attach files"));
    // What a forced sign-out says is shown on the card it lands on.
    h.app.notice(h.ctx, "This account was deleted.", true);
    d.frame();
    EXPECT_TRUE(d.find("This account was deleted."));
    EXPECT_FALSE(d.find("Open a conversation to attach files"));
    h.app.restoring = true;
    d.frame();
    EXPECT_TRUE(d.find("This account was deleted.")) << "the splash hides the toast";
}

TEST_F(Router, TheDropHintTellsWhereFilesWouldGo) {
    h.ctx.dragging = true;
    d.frame();
    EXPECT_TRUE(d.find("Open a conversation to attach files")) << "refused on the dashboard";
    protocol::RoomInfo general;
    general.id = 3;
    general.name = "General";
    // The hint takes its name from this list through the view's room id, so the room must be in
    // the list and not only in the view.
    h.app.rooms = {general};
    h.app.view = app::View::room_of(3);
    d.frame();
    EXPECT_TRUE(d.find("Drop to attach"));
    EXPECT_TRUE(d.find("to General"));
    // The view still points at the room, so the open settings page alone must be enough to
    // suppress both forms of the hint.
    h.app.settings_open = true;
    d.frame();
    EXPECT_FALSE(d.find("Drop to attach")) << "no hint over the settings page";
    EXPECT_FALSE(d.find("Open a conversation to attach files"));
    h.ctx.dragging = false;
    h.app.settings_open = false;
    d.frame();
    EXPECT_FALSE(d.find("Drop to attach"));
}

TEST(EmailReminder, DueOnlyForAProfileWithoutAnAddressOnceTheSnoozeIsOver) {
    app::App a;
    a.me = named("ada");
    a.me->email_reminder = true;
    // The reminder is due when the current time is equal to or later than this value: at 1000 it
    // shows, at 999 it does not.
    a.config.email_reminder_snoozed_until = 1000;
    EXPECT_TRUE(ui::email_reminder_due(a, 1000)) << "due in the very second the snooze ends";
    EXPECT_FALSE(ui::email_reminder_due(a, 999));
    a.me->email = "   ";
    EXPECT_TRUE(ui::email_reminder_due(a, 1000)) << "spaces are no address";
    a.me->email = "ada@example.test";
    EXPECT_FALSE(ui::email_reminder_due(a, 1000));
    // The address is removed again so that the settings page, the admin panel and the profile's
    // flag can each be shown to block the reminder alone.
    a.me->email.reset();
    a.settings_open = true;
    EXPECT_FALSE(ui::email_reminder_due(a, 1000));
    a.settings_open = false;
    a.admin_open = true;
    EXPECT_FALSE(ui::email_reminder_due(a, 1000));
    a.admin_open = false;
    a.me->email_reminder = false;
    EXPECT_FALSE(ui::email_reminder_due(a, 1000));
}

TEST(LegalLinks, ATooNarrowRowStartsAtTheLeftEdge) {
    test::Driver d({800, 400});
    app::App a;
    // At 80 the row of links is wider than its column, and centring it would push its start out to
    // the left; at 600 it fits and is centred.
    for (float width : {80.f, 600.f}) {
        float left = 0;
        d.set_screen([&] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({800, 400});
            ImGui::Begin("legal");
            left = 20;
            ui::kit::begin_column(left, width);
            ui::legal_links(a);
            ui::kit::end_column();
            ImGui::End();
        });
        d.frames(2);
        auto* first = d.find("Privacy notice");
        auto* last = d.find("Imprint");
        ASSERT_TRUE(first && last);
        // The 200 only tells the two test widths apart; it is no limit of the layout.
        if (width < 200) {
            EXPECT_FLOAT_EQ(first->rect.Min.x, left);
        } else {
            // Centred means equal slack: from the column's left edge to the first link, and from
            // the last link to the column's right edge.
            EXPECT_NEAR(first->rect.Min.x - left, left + width - last->rect.Max.x, 1.f) << "not centred";
        }
    }
}

TEST(DashedOutline, FourCornersOfNinePointsAndDashesOfSixWithGapsOfFour) {
    const ImRect r({0, 0}, {200, 100});
    auto points = ui::kit::rounded_outline(r, 16, 9);
    // Four corners of nine points each make 36. The outline begins on the left edge where the top
    // left arc starts, at (0, 16), and the ninth point ends that arc at (16, 0).
    ASSERT_EQ(points.Size, 36);
    EXPECT_FLOAT_EQ(points[0].x, 0);
    EXPECT_FLOAT_EQ(points[0].y, 16);
    EXPECT_FLOAT_EQ(points[8].x, 16);
    EXPECT_FLOAT_EQ(points[8].y, 0);


    // A plain 100 x 100 square: 400 points of outline, 40 periods of 6 + 4.
    ImVector<ImVec2> square;
    // The first point is not repeated at the end. The full 400 is reached only if the edge back to
    // the start is dashed as well.
    for (ImVec2 v : {ImVec2{0, 0}, ImVec2{100, 0}, ImVec2{100, 100}, ImVec2{0, 100}}) square.push_back(v);
    auto segments = ui::kit::dash_segments(square, 6, 4);
    float drawn = 0;
    // The segments come as pairs of points, one pair for a dash, so the loop goes in steps of two
    // and leaves the gaps out.
    for (int i = 0; i + 1 < segments.Size; i += 2)
        drawn += std::hypot(segments[i + 1].x - segments[i].x, segments[i + 1].y - segments[i].y);
    // Forty dashes of 6 make 240. The period of 10 divides the side of 100 evenly, so no dash has
    // to bend round a corner.
    EXPECT_NEAR(drawn, 240, 0.01);
    ASSERT_GE(segments.Size, 4);
    EXPECT_FLOAT_EQ(segments[1].x, 6);   // the first dash
    EXPECT_FLOAT_EQ(segments[2].x, 10);  // after the first gap
}

TEST(Ambient, ThePictureHoldsTheFillAwayFromTheGlowsAndTheGlowsOverIt) {
    theme::Palette p;
    p.window_bg = ui::kit::rgba(0x101020ff);
    p.glows.items[0] = theme::Glow{{0.5f, 0.5f}, {200, 200}, ui::kit::rgba(0x40000040)};
    p.glows.count = 1;
    int w = 0, h = 0;
    auto px = ui::ambient_pixels(p, 400, 400, 4, w, h);
    // One sample for every 4 points plus the one on the far edge: 400 / 4 + 1 = 101.
    ASSERT_EQ(w, 101);
    ASSERT_EQ(h, 101);
    // Pixels lie row by row with four bytes each, in the order red, green, blue, alpha. Sample
    // (50, 50) is the point (200, 200).
    auto at = [&](int x, int y) { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(at(0, 0)[0], 0x10);
    EXPECT_EQ(at(0, 0)[2], 0x20);
    EXPECT_EQ(at(0, 0)[3], 0xff);
    // The glow's centre (200, 200): its premultiplied colour over the fill.
    const std::uint8_t* c = at(50, 50);
    // The glow adds its 64 of red in full, because it is premultiplied, and lets 1 - 64 / 255 of
    // the fill's 16 through: about 76. Blue has no glow part, so only about 24 of its 32 remain.
    EXPECT_NEAR(c[0], 0x40 + 0x10 * (1 - 0x40 / 255.f), 1);
    EXPECT_NEAR(c[2], 0x20 * (1 - 0x40 / 255.f), 1);
    // Just outside the glow's rim (radius 120) the fill is untouched.
    EXPECT_EQ(at(50, 50 + 31)[0], 0x10);
}

}  // namespace
}  // namespace tarnwick
