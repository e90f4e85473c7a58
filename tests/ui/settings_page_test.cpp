// The settings page drawn by the router in the headless driver: its
// measures, the profile form's rules, the deletion box, the two switches of
// the settings file and the theme tiles; and the e-mail reminder bar.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "config/autostart.hpp"
#include "config/config.hpp"
#include "app/text_rules.hpp"
#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/fake_dialogs.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "ui/home/email_reminder.hpp"
#include "kit/id.hpp"
#include "ui/settings/settings.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;

// Whole seconds, the same unit as the snooze time in the settings file, so the two can be compared
// directly.
std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A wide layout takes 48 off the area and a narrow one 24: 700 gives 652 and 560 gives 536. The
// area of 20 would give -4 and is held at 0.
TEST(SettingsMeasures, TheColumnAndItsMarginsFollowTheLayout) {
    struct Case {
        float area;
        // The flag is passed in and not worked out from the area, so the two have to agree at the
        // call.
        bool narrow;
        float width, margin, inner;
    };
    const Case cases[] = {
        {1180, false, 720, 18, 26},  // capped at 720
        {700, false, 652, 18, 26},
        {560, true, 536, 10, 16},
        {20, true, 0, 10, 16},  // never negative
    };
    for (const Case& c : cases) {
        const auto m = ui::account::page_measures(c.area, c.narrow);
        EXPECT_FLOAT_EQ(m.width, c.width) << c.area;
        EXPECT_FLOAT_EQ(m.margin, c.margin) << c.area;
        EXPECT_FLOAT_EQ(m.inner, c.inner) << c.area;
    }
}

// The width loses 10 first and then the gaps of 10 between the columns; the rest is split evenly
// and rounded down. At 200 that is (190 - 20) / 3 = 56.67, hence a tile of 56.
TEST(ThemeGrid, ThreeColumnsBelow430FiveFromThereAndPreviewsKeptBetween46And74) {
    struct Case {
        float width;
        int columns, rows;
        float tile, preview;
    };
    const Case cases[] = {
        {429, 3, 2, 133, 74},    // (419 - 20) / 3 = 133; 0.62 x 133 = 82.5 capped
        {430, 5, 1, 76, 47.12f},  // (420 - 40) / 5
        {1000, 5, 1, 190, 74},
        {200, 3, 2, 56, 46},  // 0.62 x 56 = 34.7, raised
    };
    for (const Case& c : cases) {
        const auto g = ui::theme_grid(c.width);
        EXPECT_EQ(g.columns, c.columns) << c.width;
        EXPECT_EQ(g.rows, c.rows) << c.width;
        EXPECT_FLOAT_EQ(g.tile_width, c.tile) << c.width;
        EXPECT_NEAR(g.preview_height, c.preview, 0.01f) << c.width;
        // A row is its preview plus 65, with 10 between rows. At 429 this makes 2 x 139 + 10 =
        // 288, and at 430 a single row of 112.12.
        EXPECT_NEAR(g.height, c.rows * (c.preview + 65) + (c.rows - 1) * 10, 0.01f) << c.width;
    }
}

// Each test starts on the open settings page of a user with a name, a username and an address.
// Tests that need another profile change it and draw again.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        theme::set_touch_targets(false);
        h.app.token = "t";
        h.app.me->username = "ada";
        h.app.me->email = "ada@example.test";
        h.app.settings_open = true;
        size(1180, 1900);  // the whole page unscrolled
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(3);
    }
    void size(float w, float hgt) {
        // The size is written to the current ImGui context, so the driver's own is made current
        // first.
        ImGui::SetCurrentContext(d.context());
        ImGui::GetIO().DisplaySize = {w, hgt};
    }
    // This replaces the text of a field the way a user would: click into it, select everything,
    // delete, type. An ASSERT leaves only this helper, so a failed click does not stop the calling
    // test by itself.
    void fill(const char* word, const std::string& text) {
        ASSERT_TRUE(d.click(id_of(word))) << word;
        d.press(ImGuiKey_A, ui::kit::k_command);
        d.press(ImGuiKey_Backspace);
        d.type_text(text);
        d.frames(2);
    }
    // The role is checked as well because plain text may carry the same label. The result points
    // into the widget log, and the tests look the button up again after drawing instead of keeping
    // it.
    const ui::kit::WidgetEntry* button(std::string_view label) {
        for (const auto& e : ui::kit::widget_log())
            if (e.label == label && e.role == ui::kit::Role::Button) return &e;
        return nullptr;
    }
    // Operations are handed over once: a second call returns only what was sent since the first.
    // The checks for a second save or deletion depend on that.
    template <class Op>
    std::vector<Op> sent_ops() {
        return h.rest_ops<Op>();
    }

    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 1900}};
};

TEST_F(Settings, OpeningFillsTheFormFromTheProfileAndBackClosesIt) {
    EXPECT_TRUE(h.app.profile_form.loaded);
    ASSERT_TRUE(d.find(id_of("profile-name")));
    EXPECT_EQ(d.find(id_of("profile-name"))->value, "Ada");
    EXPECT_EQ(d.find(id_of("profile-username"))->value, "ada");
    // Whether the field exists depends on the profile: with an address there is only text, without
    // one an input appears.
    EXPECT_FALSE(d.find(id_of("profile-email"))) << "an address on the profile is shown read-only";
    EXPECT_TRUE(d.find("ada@example.test"));
    ASSERT_TRUE(d.click("Back"));
    d.frames(2);
    EXPECT_FALSE(h.app.settings_open);
    // Closing clears the loaded flag, so the next opening fills the form from the profile again
    // and not with abandoned edits.
    EXPECT_FALSE(h.app.profile_form.loaded);
    EXPECT_EQ(ui::screen_for(h.app), ui::Screen::Home);
}

TEST_F(Settings, SaveChecksTheFieldsAndSendsTheCleanedProfile) {
    struct Case {
        const char* name;
        const char* username;
        const char* status;  // null: sent
        const char* sent_name;
        const char* sent_username;
    };
    // Three cases are refused and the last is sent. Keep that one last, because the checks after
    // the loop need its save still under way.
    const Case cases[] = {
        {"   ", "ada", "Your name cannot be empty.", "", ""},
        {"Ada", "a b", "3–24 characters: letters, digits, dot, underscore. No spaces.", "", ""},
        {"Ada", "@@", "3–24 characters: letters, digits, dot, underscore. No spaces.", "", ""},
        {"  Ada King ", " @@ada_king ", nullptr, "Ada King", "ada_king"},
    };
    for (const Case& c : cases) {
        // The fields are written directly, so the rules are tested on exact text without the
        // typing in between.
        h.app.profile_form.name = c.name;
        h.app.profile_form.username = c.username;
        // The e-mail field is not on screen for this profile. Its text differs from the profile's
        // address so that sending it by mistake would show.
        h.app.profile_form.email = "hidden@field.test";
        // The flag and the message are cleared by hand, so that no case can pass on what the one
        // before it left behind.
        h.app.profile_form.saving = false;
        h.app.profile_form.status.reset();
        d.frames(2);
        ASSERT_TRUE(d.click("Save")) << c.name;
        d.frames(2);
        auto ops = sent_ops<net::Rest::UpdateProfile>();
        if (c.status) {
            EXPECT_TRUE(ops.empty()) << c.name << "/" << c.username;
            EXPECT_EQ(h.app.profile_form.status.value_or(""), c.status);
            EXPECT_FALSE(h.app.profile_form.status_ok);
            EXPECT_TRUE(d.find(c.status)) << "no banner";
            EXPECT_EQ(h.app.profile_form.name, c.name) << "the field lost its text";
        } else {
            ASSERT_EQ(ops.size(), 1u) << c.name;
            // Spaces round the name are dropped while the one inside it stays; the username also
            // loses its leading @ signs, so " @@ada_king " goes out as "ada_king".
            EXPECT_EQ(ops[0].name, c.sent_name);
            EXPECT_EQ(ops[0].username, c.sent_username);
            EXPECT_EQ(ops[0].email, "ada@example.test") << "the profile's address goes unchanged";
            EXPECT_TRUE(h.app.profile_form.saving);
        }
    }
    ASSERT_TRUE(button("Saving…"));
    EXPECT_FALSE(button("Saving…")->enabled);
    // The disabled button can still be found and clicked, but the click must have no effect.
    ASSERT_TRUE(d.click("Saving…"));
    d.frames(2);
    EXPECT_TRUE(sent_ops<net::Rest::UpdateProfile>().empty()) << "a second save while one is out";
}

TEST_F(Settings, WithoutAnAddressTheEmailFieldIsEditableAndSentTrimmed) {
    // The second address is only spaces: it goes out as empty text and does not stop the save.
    for (const char* address : {"  new@example.test ", "   "}) {
        h.app.me->email.reset();
        // The first pass leaves its save unanswered, and with the flag still set the second click
        // would send nothing.
        h.app.profile_form.saving = false;
        h.app.profile_form.email = address;
        d.frames(2);
        ASSERT_TRUE(d.find(id_of("profile-email")));
        EXPECT_TRUE(d.find("Optional. Lets you reset a forgotten password and receive email invites."));
        ASSERT_TRUE(d.click("Save"));
        d.frames(2);
        auto ops = sent_ops<net::Rest::UpdateProfile>();
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].email, app::trimmed(address));
    }
}

TEST_F(Settings, TheAnswerOfASaveShowsAsTheGreenBanner) {
    ASSERT_TRUE(d.click("Save"));
    d.frames(1);
    // The service's answer is fed in as an event, since nothing in the test replies to the
    // request. It ends the saving state and sets the banner.
    h.apply(net::NetEvent{net::NetEvent::ProfileSaved{"Ada", "ada@example.test", "ada"}});
    d.frames(2);
    EXPECT_FALSE(h.app.profile_form.saving);
    const auto* saved = d.find("Profile saved!");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(h.app.profile_form.status_ok);
    // Set at weight 500: as wide as the text laid out at 500, not at 400.
    // The faces are baked between frames, as the window's loop does.
    theme::fonts_between_frames();
    d.frames(1);
    saved = d.find("Profile saved!");
    ASSERT_TRUE(saved);
    auto width_at = [](int weight) {
        return theme::layout_cached(theme::job("Profile saved!", theme::active().success, 13.5f, weight))->width;
    };
    // If both weights had the same width, the comparison after this would pass whichever one the
    // banner used.
    ASSERT_NE(width_at(500), width_at(400));
    EXPECT_FLOAT_EQ(saved->rect.GetWidth(), width_at(500));
}

class Deletion : public Settings {
protected:
    // The box appears only after the click has been drawn, so the frames come before the field is
    // looked for.
    void open_box() {
        ASSERT_TRUE(d.click("Delete…"));
        d.frames(2);
        ASSERT_TRUE(h.app.profile_form.delete_open);
        ASSERT_TRUE(d.find(id_of("delete-account-secret")));
    }
};

TEST_F(Deletion, WithAPasswordTheTextIsHiddenAndSentExactlyAsTyped) {
    open_box();
    EXPECT_TRUE(d.find("This cannot be undone. To confirm, enter your password."));
    ASSERT_TRUE(d.click("Delete my account"));
    d.frames(2);
    EXPECT_TRUE(sent_ops<net::Rest::DeleteAccount>().empty()) << "an empty field sends nothing";
    // Blank text is refused, yet spaces round a real password are kept further down, since they
    // may belong to it.
    fill("delete-account-secret", "   ");
    ASSERT_TRUE(d.click("Delete my account"));
    d.frames(2);
    EXPECT_TRUE(sent_ops<net::Rest::DeleteAccount>().empty()) << "only spaces send nothing";

    fill("delete-account-secret", " pa ss ");
    EXPECT_NE(d.find(id_of("delete-account-secret"))->value, " pa ss ") << "the password shows in the log";
    // Enter has to reach the field, so it is given the focus again before the key is pressed.
    ASSERT_TRUE(d.click(id_of("delete-account-secret")));
    d.press(ImGuiKey_Enter);
    d.frames(2);
    auto ops = sent_ops<net::Rest::DeleteAccount>();
    ASSERT_EQ(ops.size(), 1u) << "Enter does what the button does";
    EXPECT_EQ(ops[0].password, " pa ss ");
    // Password and confirm exclude each other: this account sends only the first, and the one
    // without a password only the second.
    EXPECT_FALSE(ops[0].confirm);
    EXPECT_TRUE(h.app.profile_form.deleting);
    EXPECT_TRUE(d.find("Deleting…"));
    ASSERT_TRUE(d.click("Deleting…"));
    d.frames(2);
    EXPECT_TRUE(sent_ops<net::Rest::DeleteAccount>().empty()) << "a second deletion while one is out";

    // A refusal ends the deleting state, so the user can correct the text and try again.
    h.apply(net::NetEvent{net::NetEvent::AccountRemoveFailed{"Wrong password."}});
    d.frames(2);
    EXPECT_TRUE(d.find("Wrong password."));
    EXPECT_FALSE(h.app.profile_form.deleting);
    EXPECT_EQ(h.app.profile_form.delete_secret, " pa ss ") << "the form stays filled";
}

TEST_F(Deletion, WithoutAPasswordTheUserNameIsAskedForAndSentBare) {
    // The flag is changed before the box is opened, so the wording and the kind of field are those
    // for an account without a password.
    h.app.me->has_password = false;
    open_box();
    EXPECT_TRUE(d.find("This cannot be undone. To confirm, type your username."));
    fill("delete-account-secret", "  @@ada ");
    // A username is no secret and the field shows it just as typed. Only the request gets the form
    // without spaces and @ signs.
    EXPECT_EQ(d.find(id_of("delete-account-secret"))->value, "  @@ada ");
    ASSERT_TRUE(d.click("Delete my account"));
    d.frames(2);
    auto ops = sent_ops<net::Rest::DeleteAccount>();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_FALSE(ops[0].password);
    EXPECT_EQ(ops[0].confirm, "ada");
}

TEST_F(Deletion, CancelClosesAndEmptiesTheBox) {
    open_box();
    fill("delete-account-secret", "secret");
    // The message is set directly, so Cancel has something to clear without a failed request
    // first.
    h.app.profile_form.delete_error = "Wrong password.";
    ASSERT_TRUE(d.click("Cancel"));
    d.frames(2);
    EXPECT_FALSE(h.app.profile_form.delete_open);
    EXPECT_TRUE(h.app.profile_form.delete_secret.empty());
    EXPECT_TRUE(h.app.profile_form.delete_error.empty());
    EXPECT_FALSE(d.find(id_of("delete-account-secret")));
}

TEST_F(Settings, DownloadAsksWhereAndSendsNothingWhenCancelled) {
    // Until save_answer is set the fake dialog records the request and answers as if it had been
    // cancelled.
    test::FakeDialogs dialogs;
    ASSERT_TRUE(d.click("Download"));
    d.frames(2);
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(dialogs.saved[0].suggested_name, "tarnwick-data.json");
    EXPECT_TRUE(sent_ops<net::Rest::ExportMyData>().empty());

    // From here on the dialog returns a path, and the same click leads to the export with exactly
    // that path.
    dialogs.save_answer = h.dir.path / "mine.json";
    ASSERT_TRUE(d.click("Download"));
    d.frames(2);
    auto ops = sent_ops<net::Rest::ExportMyData>();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].path, h.dir.path / "mine.json");
}

TEST_F(Settings, AccountRowsStackBelow460PointsOfWidth) {
    // Narrow column: the area minus 24, the card's 2 x 2 and 2 x 16 inside.
    for (auto [window, stacked] : {std::pair{519.f, true}, std::pair{520.f, false}}) {
        // A window of 519 leaves 519 - 24 - 4 - 32 = 459 for the row, one below the limit; 520
        // leaves exactly 460, which still fits side by side.
        size(window, 1900);
        d.frames(3);
        const auto* title = d.find("Download my data");
        const auto* b = button("Download");
        ASSERT_TRUE(title && b) << window;
        if (stacked) {
            EXPECT_GE(b->rect.Min.y, title->rect.Max.y) << "the button is not under the texts at " << window;
        } else {
            // Side by side means that the button starts above the title's lower edge and to the
            // right of its end.
            EXPECT_LT(b->rect.Min.y, title->rect.Max.y) << "the row is stacked at " << window;
            EXPECT_GT(b->rect.Min.x, title->rect.Max.x);
        }
    }
}

TEST_F(Settings, ANarrowPageEndsWithSignOutAWideOneDoesNot) {
    // On a wide page the account menu of the dashboard offers signing out, so the button appears
    // here only after the window is made narrow.
    EXPECT_FALSE(button("Sign out"));
    size(560, 1900);
    d.frames(3);
    ASSERT_TRUE(button("Sign out"));
    ASSERT_TRUE(d.click("Sign out"));
    d.frames(2);
    EXPECT_FALSE(h.app.settings_open);
    EXPECT_FALSE(h.app.token);
}

TEST_F(Settings, TheTraySwitchWritesTheSettingsFile) {
    // The old value is read first, so the test holds whichever way the switch is set by default.
    const bool before = h.app.config.close_to_tray;
    ASSERT_TRUE(d.click("Keep running in the notification area"));
    d.frames(2);
    EXPECT_EQ(h.app.config.close_to_tray, !before);
    auto path = config::config_path();
    ASSERT_TRUE(path);
    // The file is read back from disk, because a change held only in memory would be lost at the
    // next start.
    EXPECT_EQ(config::load_from(*path).close_to_tray, !before);
}

TEST_F(Settings, StartAtSignInWritesAndRemovesTheEntryAndShowsWhatHolds) {
    // The test goes from off to on and back, so an entry that already existed would turn its
    // meaning round.
    ASSERT_FALSE(config::autostart_enabled());
    ASSERT_TRUE(d.click("Start Tarnwick when I sign in"));
    d.frames(2);
    EXPECT_TRUE(config::autostart_enabled());
    EXPECT_TRUE(h.app.config.start_with_system);
    EXPECT_TRUE(config::load_from(*config::config_path()).start_with_system);
    ASSERT_TRUE(d.click("Start Tarnwick when I sign in"));
    d.frames(2);
    EXPECT_FALSE(config::autostart_enabled());
    EXPECT_FALSE(h.app.config.start_with_system);

    // A file where the entry's folder should be: the entry cannot be written.
    std::filesystem::remove_all(h.dir.path / "autostart");
    // With a plain file in the folder's place the write fails. The switch must then show that no
    // entry exists, not what the click asked for.
    test::write_text(h.dir.path / "autostart", "in the way");
    ASSERT_TRUE(d.click("Start Tarnwick when I sign in"));
    d.frames(2);
    EXPECT_FALSE(h.app.config.start_with_system) << "the switch claims an entry that does not exist";
    EXPECT_EQ(d.find("Start Tarnwick when I sign in")->value, "off");
}

TEST_F(Settings, ATileChoosesItsThemeAtOnceAndSendsIt) {
    h.app.theme = "midnight";
    // App and theme each hold the choice, so both are set to the same starting point.
    theme::set_choice("midnight");
    d.frames(2);
    ASSERT_TRUE(d.find("Midnight"));
    EXPECT_EQ(d.find("Midnight")->value, "selected");
    ASSERT_TRUE(d.click("Paper"));
    // No frame is drawn between the click and these checks: choice, palette, file and request are
    // in place when the click returns.
    EXPECT_EQ(h.app.theme, "paper");
    // Comparing addresses shows that the palette in use is the PAPER object itself and not one
    // with equal colours.
    EXPECT_EQ(&theme::active(), &theme::PAPER);
    EXPECT_EQ(config::load_from(*config::config_path()).theme, "paper");
    auto ops = sent_ops<net::Rest::SaveTheme>();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].theme, "paper");
    d.frames(2);
    EXPECT_EQ(d.find("Paper")->value, "selected");
    EXPECT_EQ(d.find("Midnight")->value, "");
    // The chosen tile again stores and sends the same name again.
    ASSERT_TRUE(d.click("Paper"));
    EXPECT_EQ(sent_ops<net::Rest::SaveTheme>().size(), 1u);
    // The choice is kept in the theme module and outlasts this test, so it is put back for the
    // next one.
    theme::set_choice("midnight");
}

class Reminder : public ::testing::Test {
protected:
    void SetUp() override {
        h.app.token = "t";
        h.app.me->username = "ada";
        h.app.me->email_reminder = true;
        // The settings page stays closed here, so the router shows the dashboard with the reminder
        // bar on it.
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(3);
    }
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST(ReminderDue, OnlyForAProfileWithoutAnAddressOnceTheSnoozeIsOver) {
    test::AppHarness h{test::SignedIn::ada};
    h.app.me->email_reminder = true;
    // A fixed time is passed in, so the one-second cases do not depend on the real clock.
    const std::int64_t now = 1'800'000'000;
    struct Case {
        const char* what;
        std::optional<std::string> email;
        std::int64_t snoozed;
        bool settings, admin, reminder;
        bool due;
    };
    const Case cases[] = {
        {"no address", std::nullopt, 0, false, false, true, true},
        {"only spaces", std::string("   "), 0, false, false, true, true},
        {"an address", std::string("a@b.test"), 0, false, false, true, false},
        {"snoozed to this second", std::nullopt, now, false, false, true, true},
        {"snoozed a second longer", std::nullopt, now + 1, false, false, true, false},
        {"settings page open", std::nullopt, 0, true, false, true, false},
        {"admin panel open", std::nullopt, 0, false, true, true, false},
        {"the service does not ask", std::nullopt, 0, false, false, false, false},
    };
    // Every field that matters is set anew in each round, so no case inherits a condition from the
    // one before.
    for (const Case& c : cases) {
        h.app.me->email = c.email;
        h.app.config.email_reminder_snoozed_until = c.snoozed;
        h.app.settings_open = c.settings;
        h.app.admin_open = c.admin;
        h.app.me->email_reminder = c.reminder;
        EXPECT_EQ(ui::email_reminder_due(h.app, now), c.due) << c.what;
    }
}

TEST_F(Reminder, CloseHidesItForSevenDaysAndSavesTheTime) {
    ASSERT_TRUE(d.find("Add an email address"));
    // The page takes the time from the real clock. Reading it before and after the click gives a
    // range for the result, where one exact value could fail when the second changes.
    const std::int64_t before = unix_now();
    ASSERT_TRUE(d.click("Close"));
    const std::int64_t after = unix_now();
    d.frames(2);
    EXPECT_FALSE(d.find("Add an email address"));
    const std::int64_t until = h.app.config.email_reminder_snoozed_until;
    // Seven days of 86,400 seconds make 604,800.
    EXPECT_GE(until, before + 604'800);
    EXPECT_LE(until, after + 604'800);
    EXPECT_EQ(config::load_from(*config::config_path()).email_reminder_snoozed_until, until);
}

TEST_F(Reminder, AddEmailOpensTheSettingsPageInTheSameFrameAndSnoozesNothing) {
    ASSERT_TRUE(d.click("Add email"));
    EXPECT_TRUE(h.app.settings_open);
    // No further frames are drawn after the click, so a loaded form shows that the page replaced
    // the dashboard at once.
    EXPECT_TRUE(h.app.profile_form.loaded) << "the page was not drawn in the click's frame";
    EXPECT_EQ(h.app.config.email_reminder_snoozed_until, 0);
    d.frames(2);
    EXPECT_FALSE(d.find("Add an email address"));
    // This profile has no address, so the page offers the input field and not the read-only text.
    EXPECT_TRUE(d.find(id_of("profile-email")));
    ASSERT_TRUE(d.click("Back"));
    d.frames(2);
    EXPECT_TRUE(d.find("Add an email address")) << "closing the page without an address brings it back";
}

}  // namespace
}  // namespace tarnwick
