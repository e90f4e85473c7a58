// The settings page and the e-mail reminder in real windows against the
// local service: the theme followed by another client of the account, start
// at sign-in, the data download, account deletion, the reminder's snooze
// across a restart, and screenshots in every palette, narrow and wide.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>

#include "config/config.hpp"
#include "config/identity.hpp"
#include "support/rig.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Drives real client windows through settings and the e-mail reminder, then checks the outcome
// from outside: in the drawn widgets, the config file on disk, and the local service's requests or
// accounts. A client's name picks its home directory under the world's scratch directory, so
// reusing a name restarts the same installation and a new name stands for another computer. Tests
// sign in first, and effects that arrive later are polled for. In the seed Ada has an e-mail
// address and Dara has none, so the reminder tests use Dara.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Dara Quill", "username": "dara", "password": "secret-dara"}
  ]
})";

constexpr const char* k_palettes[] = {"midnight", "light", "graphite", "paper"};

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    // `name` picks the home directory and `login` the account. Two names with one login give two
    // clients of one account that share no files.
    std::unique_ptr<test::RigClient> signed_in(const std::string& name, const std::string& login,
                                               const std::string& password, const std::string& size = "1180x780") {
        return world.signed_in(name, login, password, size);
    }
    bool open_settings(test::RigClient& c) { return c.ok("open-settings") && c.wait_screen("settings"); }
    // The page's lower sections: the account's and this computer's.
    // The wheel over `over`, a text in view.
    bool scroll_down(test::RigClient& c, const std::string& over = "My profile") { return c.wheel(-30, over); }

    std::filesystem::path home(const std::string& name) const { return world.dir.path / name; }
    // Reads the file anew on every call, so a check sees what the client has saved and not what it
    // holds in memory.
    config::Config settings_of(const std::string& name) const {
        return config::load_from(home(name) / "config" / "tarnwick" / "config.json");
    }

    // Frames of `c` until `done` holds; false after 15 s.
    static bool until(test::RigClient& c, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            // The round trip to the client paces the loop in place of a sleep. An empty answer
            // ends the wait at once, without using up the 15 s.
            if (c.command("screen").empty()) return false;
        }
        // The condition may have come true during the last round trip, after the deadline passed,
        // so it gets one more look.
        return done();
    }
    // A tile that is not found counts as not selected, which lets `until` poll this while the page
    // is still changing.
    static bool selected(test::RigClient& c, const std::string& tile) {
        auto w = c.control(tile);
        return w && w->value == "selected";
    }

    // GoogleTest builds a new fixture for each test, so a deleted account or a saved theme does
    // not carry over to the next one.
    test::RigWorld world{k_seed};
};

TEST_F(SettingsWindow, ATileChangesTheThemeHereAndOnTheAccountsOtherClient) {
    auto here = signed_in("ada", "ada", "secret-ada");
    auto there = signed_in("ada-laptop", "ada", "secret-ada");
    ASSERT_TRUE(open_settings(*here));
    ASSERT_TRUE(open_settings(*there));
    ASSERT_TRUE(here->click("Paper"));
    EXPECT_TRUE(selected(*here, "Paper"));
    EXPECT_EQ(settings_of("ada").theme, "paper");
    auto sent = world.service->wait_request("PUT", "/user/theme", 5s);
    ASSERT_TRUE(sent);
    EXPECT_EQ(nlohmann::json::parse(sent->body, nullptr, false).value("theme", ""), "paper");
    // The two clients have separate homes, so the new theme can reach this one only by way of the
    // service.
    EXPECT_TRUE(until(*there, [&] { return selected(*there, "Paper"); })) << "the other client kept its theme";
    EXPECT_EQ(settings_of("ada-laptop").theme, "paper");
}

TEST_F(SettingsWindow, StartAtSignInWritesTheAutostartEntryAndRemovesIt) {
    auto c = signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(open_settings(*c));
    const auto entry = home("ada") / "config" / "autostart" / (std::string(config::application_id) + ".desktop");
    // Without this check, an entry already there would let the wait after the click pass without
    // proving anything.
    ASSERT_FALSE(std::filesystem::exists(entry));
    ASSERT_TRUE(scroll_down(*c));
    ASSERT_TRUE(c->click("Start Tarnwick when I sign in"));
    ASSERT_TRUE(until(*c, [&] { return std::filesystem::exists(entry); }));
    EXPECT_NE(test::read_text(entry).find("Exec="), std::string::npos);
    EXPECT_TRUE(settings_of("ada").start_with_system);
    ASSERT_TRUE(c->click("Start Tarnwick when I sign in"));
    ASSERT_TRUE(until(*c, [&] { return !std::filesystem::exists(entry); }));
    EXPECT_FALSE(settings_of("ada").start_with_system);
}

TEST_F(SettingsWindow, DownloadMyDataWritesTheExportWhereTheSaveDialogSays) {
    auto c = signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(open_settings(*c));
    const auto target = world.dir.path / "export" / "tarnwick-data.json";
    std::filesystem::create_directories(target.parent_path());
    // The dialog's answer has to be in place before the click on Download that asks for it.
    ASSERT_TRUE(c->ok("save-as " + target.string()));
    ASSERT_TRUE(scroll_down(*c));
    ASSERT_TRUE(c->click("Download"));
    nlohmann::json data;
    ASSERT_TRUE(until(*c, [&] {
        if (!std::filesystem::exists(target)) return false;
        // With exceptions off, a half-written file parses to a discarded value, which is not an
        // object, so the poll goes on until the JSON is complete.
        data = nlohmann::json::parse(test::read_text(target), nullptr, false);
        return data.is_object();
    })) << "no export was written";
    EXPECT_EQ(data["account"].value("username", ""), "ada");
}

TEST_F(SettingsWindow, DeletingTheAccountRefusesAWrongPasswordAndSignsOutWithTheRightOne) {
    auto c = signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(open_settings(*c));
    ASSERT_TRUE(scroll_down(*c));
    ASSERT_TRUE(c->click("Delete…"));
    ASSERT_TRUE(scroll_down(*c, "Account"));
    ASSERT_TRUE(c->click_id("delete-account-secret"));
    ASSERT_TRUE(c->type("not-it"));
    ASSERT_TRUE(c->click("Delete my account"));
    ASSERT_TRUE(c->wait("That password is not right."));
    EXPECT_TRUE(c->wait_screen("settings"));

    ASSERT_TRUE(c->click_id("delete-account-secret"));
    // One Backspace for each of the six characters of "not-it"; any left over would become part of
    // the next password.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(c->press("Backspace"));
    ASSERT_TRUE(c->type("secret-ada"));
    // Enter submits this time, so both the button and the key are exercised.
    ASSERT_TRUE(c->press("Enter"));
    ASSERT_TRUE(c->wait_screen("sign-in"));
    // The sign-in screen alone would also follow a plain sign-out, so the service's own accounts
    // are checked.
    world.service->with_model([](local_service::Model& m) { EXPECT_FALSE(m.find_username("ada")); });
}

TEST_F(SettingsWindow, ASnoozedReminderStaysAwayAfterARestart) {
    auto c = signed_in("dara", "dara", "secret-dara");
    ASSERT_TRUE(c->wait("Add an email address"));
    ASSERT_TRUE(c->shot("email-reminder-wide"));
    ASSERT_TRUE(c->click("Close"));
    ASSERT_TRUE(c->wait_gone("Add an email address"));
    const auto snoozed = settings_of("dara").email_reminder_snoozed_until;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    // 604,800 s is seven days (7 × 86,400). The 60 s of slack covers the time between the click on
    // Close and this reading of the clock.
    EXPECT_NEAR(static_cast<double>(snoozed), static_cast<double>(now + 604'800), 60);
    ASSERT_EQ(c->quit(), 0);

    // Empties the log so that the wait for GET /user/me below can be met only by a request made
    // after the restart.
    world.service->clear_log();
    // The same name brings back the same home, with its saved session and snooze, so the client
    // must reach the home screen without signing in.
    auto again = world.client("dara");
    ASSERT_TRUE(again->wait_screen("home"));
    ASSERT_TRUE(world.service->wait_request("GET", "/user/me", 10s));
    // The settings page shows the profile once it has arrived; closing it
    // is when a due reminder would show again.
    EXPECT_TRUE(until(*again, [&] {
        // The command is sent again on each round, so a refusal while the client is still starting
        // only means another try.
        if (!again->ok("open-settings")) return false;
        auto name = again->widget_id("profile-name");
        return name && name->value == "Dara Quill";
    }));
    ASSERT_TRUE(again->click("Back"));
    ASSERT_TRUE(again->wait_screen("home"));
    EXPECT_FALSE(again->widget("Add an email address")) << "the snoozed reminder came back";
}

TEST_F(SettingsWindow, AddEmailOpensTheSettingsPageWithTheAddressField) {
    auto c = signed_in("dara", "dara", "secret-dara", "560x780");
    ASSERT_TRUE(c->wait("Add an email address"));
    ASSERT_TRUE(c->shot("email-reminder-narrow"));
    ASSERT_TRUE(c->click("Add email"));
    ASSERT_TRUE(c->wait_screen("settings"));
    EXPECT_TRUE(c->widget_id("profile-email"));
    EXPECT_FALSE(c->widget("Add an email address"));
    // Zero means no snooze was stored: following the reminder, unlike closing it, must not put it
    // off.
    EXPECT_EQ(settings_of("dara").email_reminder_snoozed_until, 0);
}

TEST_F(SettingsWindow, ThePageInEveryPaletteNarrowAndWide) {
    auto c = signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(open_settings(*c));
    ASSERT_TRUE(scroll_down(*c));
    ASSERT_TRUE(c->click("Delete…"));  // the deletion box shows in the lower shots
    // A positive amount scrolls up. The first pass must start at the top, as its first shots are
    // named for it.
    ASSERT_TRUE(c->wheel(30, "Account"));
    for (auto [name, width] : {std::pair{"narrow", 560}, std::pair{"wide", 1180}}) {
        ASSERT_TRUE(c->size(width, 780)) << name;
        auto back = c->control("Back");
        ASSERT_TRUE(back) << name;
        for (const char* palette : k_palettes) {
            ASSERT_TRUE(c->theme(palette));
            EXPECT_TRUE(c->shot(std::string("settings-") + palette + "-" + name + "-top"));
        }
        ASSERT_TRUE(scroll_down(*c));
        for (const char* palette : k_palettes) {
            ASSERT_TRUE(c->theme(palette));
            EXPECT_TRUE(c->shot(std::string("settings-") + palette + "-" + name + "-bottom"));
        }
        // Back to the top for the next width, with the wheel over a text from the lower part of
        // the page, where the view now is.
        ASSERT_TRUE(c->wheel(30, "Privacy notice"));
    }
}

}  // namespace
}  // namespace tarnwick
