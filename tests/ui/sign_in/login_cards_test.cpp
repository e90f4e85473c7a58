// The signed-out cards and the user-name card drawn by the router in the
// headless driver: measures, Enter rules, readiness, busy states, banners
// and the moves between cards.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "kit/id.hpp"
#include "ui/sign_in/login_card.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;

// Both sides of the two width limits are pinned. The card is 399 wide in a window of 431 and
// reaches its cap of 400 at 432, while the margins switch between 639.9 and 640.
TEST(CardMeasures, NarrowBelow640AndAtMost400Wide) {
    struct Case {
        float width, height;
        bool narrow;
        float card, above, side, top;
    };
    // In a wide window the space above is 8 % of the height with a floor of 24: 800 gives 64, 700
    // gives 56, and 200 would give 16 and is raised to 24. For 777 the product is 62.16, or
    // 1989.12 thirty-seconds, which becomes 1989 / 32 = 62.15625.
    const Case cases[] = {
        {600, 700, true, 400, 28, 22, 28},      // narrow: same card, tighter margins
        {1200, 800, false, 400, 64, 34, 36},    // 8 % of the height
        {1200, 200, false, 400, 24, 34, 36},    // never less than 24 above
        {639.9f, 700, true, 400, 28, 22, 28},
        {640, 700, false, 400, 56, 34, 36},     // exactly 640 is wide
        {431, 700, true, 399, 28, 22, 28},      // narrower than 400 only below 432
        {432, 700, true, 400, 28, 22, 28},
        {1000, 777, false, 400, 62.15625f, 34, 36},  // rounded to 1/32
    };
    for (const Case& c : cases) {
        auto m = ui::card_measures(c.width, c.height);
        EXPECT_EQ(m.narrow, c.narrow) << c.width;
        EXPECT_FLOAT_EQ(m.width, c.card) << c.width;
        EXPECT_FLOAT_EQ(m.above, c.above) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(m.side, c.side) << c.width;
        EXPECT_FLOAT_EQ(m.top, c.top) << c.width;
        // The side margin comes off twice, so a narrow card of 400 leaves 400 - 2 * 22 = 356 for
        // its content and a wide one 400 - 2 * 34 = 332.
        EXPECT_FLOAT_EQ(m.content, c.card - 2 * c.side) << c.width;
    }
}

// Tests change h.app directly, run a few frames, then read what was drawn or sent. The derived
// fixtures put their state into h.app before they call Cards::SetUp, because that call already
// draws.
class Cards : public ::testing::Test {
protected:
    void SetUp() override {
        // Set through a free function rather than the harness, so the fixture puts it in a known
        // state before anything is drawn.
        theme::set_touch_targets(false);
        // The router reads h.app anew in each frame, so a field set by a test shows up after the
        // next call of frames.
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        // Test bodies click and look up widgets straight away, so the card has to be on screen
        // before they start.
        d.frames(3);
    }
    // Null when the field was not drawn, which is why tests assert on the result before reading
    // through it. They fetch it again after drawing rather than keep the pointer.
    const ui::kit::WidgetEntry* field(const char* word) { return d.find(id_of(word)); }
    void fill(const char* word, const std::string& text) {
        // The click gives the field the focus that the typed text needs. A failed assertion here
        // leaves only this helper; the calling test goes on.
        ASSERT_TRUE(d.click(id_of(word))) << word;
        d.type_text(text);
    }
    // The button of that label (a card's title may read the same).
    bool enabled(std::string_view label) {
        // Takes the first button with the label. A button that is not drawn gives false, the same
        // answer as a disabled one.
        for (const auto& e : ui::kit::widget_log())
            if (e.label == label && e.role == ui::kit::Role::Button) return e.enabled;
        return false;
    }
    std::size_t sent_starting(const std::string& prefix) {
        std::size_t n = 0;
        // rfind with position 0 can match only at the start, so this is a prefix test, and its
        // true or false adds 1 or 0 to the count.
        for (const auto& s : h.sent()) n += s.rfind(prefix, 0) == 0;
        return n;
    }

    test::AppHarness h;
    test::Driver d{{1180, 780}};
};

TEST_F(Cards, SignInIsReadyOnlyWithANameAndAPassword) {
    struct Case {
        const char* name;
        const char* password;
        bool ready;
    };
    // The name is trimmed before it counts, so three spaces are no name. The password counts as
    // typed, so a single space is enough.
    for (const Case& c : {Case{"   ", "secret", false}, Case{"ada", "", false}, Case{"ada", " ", true}}) {
        h.app.login_name = c.name;
        h.app.login_password = c.password;
        d.frames(2);
        EXPECT_EQ(enabled("Sign in"), c.ready) << "'" << c.name << "' / '" << c.password << "'";
    }
    h.app.login_name = "   ";
    h.app.login_password = "secret";
    d.frames(2);
    // The focus goes to the password because Enter submits from there. With a blank name it must
    // obey the same rule as the button.
    ASSERT_TRUE(d.click(id_of("sign-in-password")));
    d.press(ImGuiKey_Enter);
    EXPECT_EQ(sent_starting("Login"), 0u) << "Enter submitted an incomplete form";
}

TEST_F(Cards, EnterInTheNameMovesOnWhenThePasswordIsEmptyAndEnterThereSignsInOnce) {
    fill("sign-in-email", "ada");
    d.press(ImGuiKey_Enter);
    d.frames(2);
    ASSERT_TRUE(field("sign-in-password"));
    EXPECT_TRUE(field("sign-in-password")->focused);
    EXPECT_EQ(sent_starting("Login"), 0u);

    // Typed without a click: the text reaches the password only because Enter moved the focus
    // there.
    d.type_text("secret-ada");
    d.press(ImGuiKey_Enter);
    d.frames(3);
    // The whole list is compared, not just a count, so a second login or any other message would
    // fail the test too. The text holds the service, the name and the password.
    EXPECT_EQ(h.sent(), std::vector<std::string>{"Login:http://svc|ada|secret-ada"});
    EXPECT_TRUE(h.app.auth_busy);
    // The test never answers the login, so the card stays busy and the button keeps its changed
    // label.
    ASSERT_TRUE(d.find("Signing in…"));
    EXPECT_FALSE(d.find("Signing in…")->enabled);
}

TEST_F(Cards, EnterInTheNameWithAPasswordSignsIn) {
    // The password is set first, without touching its field, so that Enter in the name finds the
    // form complete and signs in instead of moving on.
    h.app.login_password = "secret-ada";
    fill("sign-in-email", "ada");
    d.press(ImGuiKey_Enter);
    d.frames(2);
    EXPECT_EQ(sent_starting("Login"), 1u);
}

TEST_F(Cards, ForgotPasswordOpensTheResetCardWithTheBareNameAndNoBanner) {
    h.app.login_name = "  ada@example.test ";
    h.app.auth_error = "Invalid email or password.";
    d.frames(2);
    // The banner has to be seen here first; otherwise its absence on the reset card would prove
    // nothing.
    ASSERT_TRUE(d.find("Invalid email or password."));
    ASSERT_TRUE(d.click("Forgot password?"));
    d.frames(2);
    EXPECT_EQ(ui::screen_for(h.app), ui::Screen::Reset);
    ASSERT_TRUE(field("reset-login"));
    // The login name is carried over without its outer spaces, so the user need not type it again.
    EXPECT_EQ(field("reset-login")->value, "ada@example.test");
    EXPECT_FALSE(d.find("Invalid email or password."));
    EXPECT_TRUE(enabled("Send reset link"));
}

TEST_F(Cards, AfterTheLinkWasSentOnlyTheGreenBannerAndBackToLoginRemain) {
    h.app.login_name = "ada";
    h.app.login_password = "typed";
    // An empty optional as the second value means the request went through without an error. With
    // a text in it, as in the refused case, the form stays and shows that text.
    h.app.reset_form = app::ResetForm{"ada", std::optional<std::string>{}};
    d.frames(2);
    EXPECT_TRUE(d.find(
        "If the account has an email address, a reset link is on its way. It works once, for one hour."));
    EXPECT_FALSE(field("reset-login"));
    EXPECT_FALSE(d.find("Send reset link"));
    ASSERT_TRUE(d.click("Back to login"));
    d.frames(2);
    EXPECT_EQ(ui::screen_for(h.app), ui::Screen::SignIn);
    EXPECT_EQ(field("sign-in-email")->value, "ada");
    // Going to the reset card and back must not cost the user the password already typed.
    EXPECT_EQ(h.app.login_password, "typed");
}

TEST_F(Cards, ARefusedResetShowsItsTextAboveAFormThatStaysUsable) {
    h.app.reset_form = app::ResetForm{" ada ", std::optional<std::string>{"Please enter your email or username."}};
    d.frames(2);
    EXPECT_TRUE(d.find("Please enter your email or username."));
    ASSERT_TRUE(d.click("Send reset link"));
    // The stored name is \" ada \" but the request carries \"ada\". The request is already
    // recorded when the click returns; the frames after it are for the busy label.
    EXPECT_EQ(h.sent(), std::vector<std::string>{"RequestReset:http://svc|ada"});
    d.frames(2);
    ASSERT_TRUE(d.find("Sending…"));
    EXPECT_FALSE(d.find("Sending…")->enabled);
}

class SignUp : public Cards {
protected:
    void SetUp() override {
        // Set before Cards::SetUp, so that the first frames already draw the sign-up card.
        h.app.signup_mode = true;
        // GetIO works on the current ImGui context, so the driver's own must be made current
        // before its display size is changed.
        ImGui::SetCurrentContext(d.context());
        ImGui::GetIO().DisplaySize = {1180, 1100};  // the whole card, footer included, unscrolled
        Cards::SetUp();
    }
};

TEST_F(SignUp, TheButtonWaitsForNameUserNameAndBothPasswords) {
    struct Case {
        const char* name;
        const char* username;
        const char* password;
        const char* confirm;
        bool ready;
    };
    // Each refused row spoils one field of the ready first row. Name and user name are trimmed
    // before they count, passwords are not. The email is never set, so the ready rows also show
    // that it is optional.
    const Case cases[] = {
        {"Grace", "grace", "secret-1", "secret-1", true},
        {"   ", "grace", "secret-1", "secret-1", false},
        {"Grace", "  ", "secret-1", "secret-1", false},
        {"Grace", "grace", "", "secret-1", false},
        {"Grace", "grace", "secret-1", "", false},
        {"Grace", "grace", "  ", "  ", true},  // the length check is the action's
    };
    for (const Case& c : cases) {
        h.app.signup.name = c.name;
        h.app.signup.username = c.username;
        h.app.signup.password = c.password;
        h.app.signup.password_confirm = c.confirm;
        d.frames(2);
        EXPECT_EQ(enabled("Sign up"), c.ready) << c.name << "/" << c.username << "/" << c.password << "/" << c.confirm;
    }
}

TEST_F(SignUp, EnterWalksTheFieldsAndSubmitsFromTheConfirmationWhenReady) {
    const char* order[] = {"sign-up-name", "sign-up-username", "sign-up-email", "sign-up-password", "sign-up-confirm"};
    // Only the first field is clicked; the four others must get the focus from Enter, which is why
    // the loop starts at 1.
    ASSERT_TRUE(d.click(id_of(order[0])));
    for (int i = 1; i < 5; ++i) {
        d.press(ImGuiKey_Enter);
        d.frames(2);
        ASSERT_TRUE(field(order[i]));
        EXPECT_TRUE(field(order[i])->focused) << "Enter did not move on to " << order[i];
    }
    d.press(ImGuiKey_Enter);  // nothing filled in: not ready
    d.frames(2);
    EXPECT_EQ(sent_starting("Signup"), 0u);

    // Replaces the whole form at once with matching passwords, so the next Enter in the
    // confirmation finds it ready.
    h.app.signup = net::SignupForm{"Grace", "grace", "", "cobol-59", "cobol-59", true};
    d.frames(2);
    ASSERT_TRUE(d.click(id_of("sign-up-confirm")));
    d.press(ImGuiKey_Enter);
    d.frames(2);
    // The prefix stops after the user name, leaving the rest of the message open. A count of 1
    // covers the whole test, so the earlier Enter on the empty form is ruled out again.
    EXPECT_EQ(sent_starting("Signup:http://svc|Grace|grace|"), 1u);
}

TEST_F(SignUp, OnlyTheFormsOwnErrorShowsWhenBothArePresent) {
    h.app.signup_error = "The two passwords are not the same.";
    h.app.auth_error = "That username is taken.";
    d.frames(2);
    EXPECT_TRUE(d.find("The two passwords are not the same."));
    EXPECT_FALSE(d.find("That username is taken."));
    // The other error was only covered, not dropped: it appears as soon as the form's own is gone.
    h.app.signup_error.reset();
    d.frames(2);
    EXPECT_TRUE(d.find("That username is taken."));
}

TEST_F(SignUp, TheFooterHidesWhileBusyAndItsLinkClearsTheErrors) {
    // Setting the flag by hand gives the busy card without sending a request.
    h.app.auth_busy = true;
    d.frames(2);
    EXPECT_TRUE(d.find("Creating your account…"));
    EXPECT_FALSE(d.find("Already have an account?"));
    h.app.auth_busy = false;
    h.app.signup_error = "Enter your name.";
    d.frames(2);
    // On this card \"Sign in\" is the footer's link, not the submit button, which reads \"Sign
    // up\".
    ASSERT_TRUE(d.click("Sign in"));
    d.frames(2);
    EXPECT_FALSE(h.app.signup_mode);
    EXPECT_FALSE(h.app.signup_error);
    EXPECT_EQ(ui::screen_for(h.app), ui::Screen::SignIn);
}

class PickName : public Cards {
protected:
    void SetUp() override {
        // A token together with a default UserInfo is what makes the router choose the user-name
        // card. Both must be there before the base SetUp draws.
        h.app.token = "t";
        h.app.me = protocol::UserInfo{};
        Cards::SetUp();
    }
};

TEST_F(PickName, ContinueNeedsTheTermsAndAWellShapedBareName) {
    struct Case {
        const char* typed;
        bool terms;
        bool ready;
    };
    // Outer spaces and leading @ signs are dropped before the shape is judged, so \"@@nell_b \"
    // passes. \"ab\" is too short, a space inside is refused, and a good name still waits for the
    // terms.
    const Case cases[] = {
        {"@@nell_b ", true, true}, {"  nell ", true, true}, {"nell", false, false}, {"ab", true, false},
        {"two words", true, false},
    };
    for (const Case& c : cases) {
        h.app.pick_name = c.typed;
        h.app.pick_terms = c.terms;
        d.frames(2);
        EXPECT_EQ(enabled("Continue"), c.ready) << "'" << c.typed << "'";
    }
}

TEST_F(PickName, TheAnswerLineKeepsItsHeightBeforeTheFirstAnswer) {
    // Finds the terms by their role, as the first checkbox drawn. The -1 for none is caught by the
    // check that the first reading is above 0.
    auto terms_top = [&] {
        for (const auto& e : ui::kit::widget_log())
            if (e.role == ui::kit::Role::Checkbox) return e.rect.Min.y;
        return -1.f;
    };
    h.app.pick_name = "";
    d.frames(2);
    const float before = terms_top();
    ASSERT_GT(before, 0);
    h.app.pick_name = "nell";
    d.frames(2);  // the check goes out and "Checking…" shows
    EXPECT_TRUE(d.find("Checking…"));
    // The checkbox sits below the answer line, so an unchanged top edge shows that the line's room
    // was kept while it was empty.
    EXPECT_FLOAT_EQ(terms_top(), before);
    // Two frames were drawn with the same name, yet only one check went out: drawing again must
    // not ask again.
    EXPECT_EQ(sent_starting("Rest:UsernameAvailable:nell"), 1u);
}

TEST_F(PickName, SignOutLeavesForTheSignInCard) {
    ASSERT_TRUE(d.click("Sign out"));
    d.frames(2);
    // Without the token the router no longer chooses the user-name card.
    EXPECT_FALSE(h.app.token);
    EXPECT_EQ(ui::screen_for(h.app), ui::Screen::SignIn);
}

}  // namespace
}  // namespace tarnwick
