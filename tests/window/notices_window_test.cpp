// Notices in a real window: on the signed-out cards a notice stands where it
// covers none of their controls, and a notice's kind shows in its colours (a
// successful invitation is not styled as a failure).
#include <gtest/gtest.h>

#include <algorithm>

#include "support/app_harness.hpp"
#include "support/router_frame.hpp"
#include "support/screen_window.hpp"
#include "theme/palette.hpp"

namespace tarnwick {
namespace {

using ui::kit::Role;

// Label is not one of these roles, so the notice, which is looked up as a Label, is neither tested
// against itself nor counted as a control.
bool is_control(Role r) { return r == Role::Button || r == Role::Link || r == Role::TextEdit || r == Role::Checkbox || r == Role::Switch || r == Role::Tab || r == Role::MenuItem; }

class Notices : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests below draw into
    // win without checking it again.
    void SetUp() override { ASSERT_TRUE(win.ready()) << win.error(); }
    test::ScreenWindow win;
};

TEST_F(Notices, ANoticeOnTheSignedOutCardsCoversNoneOfTheirControls) {
    struct Screen {
        const char* name;
        void (*set)(app::App&);
    } screens[] = {
        {"sign-in", [](app::App&) {}},
        {"sign-up", [](app::App& s) { s.signup_mode = true; }},
    };
    // The second size takes away width and the third takes away height, so the notice has to find
    // a free place when the card is squeezed either way.
    struct Size {
        int w, h;
    } sizes[] = {{1180, 780}, {560, 780}, {1180, 600}};
    for (const Screen& screen : screens) {
        for (const Size size : sizes) {
            for (const char* palette : test::k_four_palettes) {
                const std::string name = std::string("notice-") + screen.name + "-" + palette + "-" +
                                         std::to_string(size.w) + "x" + std::to_string(size.h);
                // Each combination starts from a new App, so the sign-up flag or a notice from one
                // round cannot carry over into the next.
                app::App s;
                screen.set(s);
                // The end time is far enough off that the notice cannot run out while the frames
                // are being drawn.
                s.toast = app::Toast{"Your account was deleted.", 1e12, false};
                const test::Drawn d = win.draw(s, {size.w, size.h, palette, 8, name});
                const auto* toast = d.find("Your account was deleted.", Role::Label);
                ASSERT_TRUE(toast) << name;
                int controls = 0;
                for (const auto& e : d.log) {
                    // An entry without width takes up no room on the screen, so it can neither be
                    // covered nor count as a control that was checked.
                    if (!is_control(e.role) || e.rect.GetWidth() <= 0) continue;
                    ++controls;
                    EXPECT_FALSE(e.rect.Overlaps(toast->rect)) << name << ": the notice covers \"" << e.label << "\"";
                }
                // Without a minimum the overlap loop would also pass on a card that drew no
                // controls at all. At least four must have been compared.
                EXPECT_GT(controls, 3) << name;
                // Together with the next check this keeps the notice between the top and bottom
                // edges, so it cannot avoid the controls by sliding out of the window.
                EXPECT_GE(toast->rect.Min.y, 0) << name;
                EXPECT_LE(toast->rect.Max.y, size.h) << name;
            }
        }
    }
}

// How many pixels inside `r` are nearer to `a` than to `b` and close to it.
int near_colour(const test::Drawn& d, const ImRect& r, theme::Rgba c) {
    // A pixel counts when its red, green and blue differences from `c` add up to less than 60:
    // being off by 20, 20 and 19 counts, by 20 each does not. The rectangle's corners are cut to
    // whole pixels, and its right and bottom edges are left out.
    int n = 0;
    for (int y = int(r.Min.y); y < int(r.Max.y); ++y)
        for (int x = int(r.Min.x); x < int(r.Max.x); ++x) {
            const auto p = d.pixel(float(x), float(y));
            if (std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) < 60) ++n;
        }
    return n;
}

TEST_F(Notices, AnInvitationThatWorkedIsShownAsASuccess) {
    for (const bool emailed : {false, true}) {
        for (const char* palette : {"light", "midnight"}) {
            // A new harness for each round means the toast found below can only come from this
            // round's event.
            test::AppHarness h;
            test::sign_in_ada(h.app);
            protocol::RoomInfo lab;
            lab.id = 4;
            lab.name = "Lab";
            h.app.rooms.push_back(lab);
            // The event goes through the app's own handling, so the notice and its kind are what
            // the app chose and not something the test built.
            h.apply(net::NetEvent{net::NetEvent::InviteSent{"@ann", 4, true, emailed}});
            ASSERT_TRUE(h.app.toast);
            // Only the end time is changed, to keep the notice up during the draw. Its text and
            // kind stay as the app set them.
            h.app.toast->until = 1e12;
            const test::Drawn d = win.draw(h.app, {1180, 780, palette, 8,
                                                   std::string("notice-invited-") + (emailed ? "emailed-" : "") + palette});
            const auto* toast = d.find(h.app.toast->text, Role::Label);
            ASSERT_TRUE(toast);
            // This is read after the draw, which was given the palette's name, so the colours
            // compared belong to the picture just taken.
            const theme::Palette& p = theme::active();
            // The kind's icon sits 25 in from the box's left edge.
            const ImVec2 c{toast->rect.Min.x + 25, toast->rect.GetCenter().y};
            // A square of 20 by 20 around the icon's centre: for a box starting at x 400 the
            // centre is at 425 and the square runs from 415 to 435.
            const ImRect icon({c.x - 10, c.y - 10}, {c.x + 10, c.y + 10});
            // An icon fills only part of the square and its edges are blended, so a few matching
            // pixels are enough for success, while a single one in the danger colour fails.
            EXPECT_GT(near_colour(d, icon, p.success), 10) << palette << " " << emailed;
            EXPECT_EQ(near_colour(d, icon, p.danger), 0) << palette << " " << emailed;
        }
    }
}

}  // namespace
}  // namespace tarnwick
