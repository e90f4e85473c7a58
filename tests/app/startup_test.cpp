// Building the application state: theme first, settings with the theme name
// checked, the start-at-sign-in flag from the login item, the token loader
// and its splash, the tray. Settings live in a scratch folder.
#include "app/app.hpp"

#include <gtest/gtest.h>

#include "support/fake_context.hpp"
#include "support/fake_keychain.hpp"
#include "support/scratch_dir.hpp"
#include "theme/palette.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;

// Builds the application through App::create against a scratch home, a fake keychain and a fake
// context, then looks at the state before or after the first frames. What create() reads has to be
// in place beforehand: the settings file, the login item, the stored token and the system's light
// or dark mode. The token and the tray come over channels, so a test can read an answer itself,
// hold it back, or let logic() take it.
class AppStartup : public ::testing::Test {
protected:
    // The active theme is a global that create() changes, so it is put back on both sides of a
    // test to keep one test's theme out of the next.
    void SetUp() override { theme::ACTIVE = 0; }
    void TearDown() override { theme::ACTIVE = 0; }

    void write_settings(const std::string& theme_name, bool start_with_system = false) {
        config::Config c = config::Config::default_config();
        c.base_url = "http://127.0.0.1:9";
        c.last_email = "ada@example.test";
        c.theme = theme_name;
        c.start_with_system = start_with_system;
        // A fatal check inside a helper ends the helper, not the test that called it. After a
        // failed save the test runs on with whatever file was there.
        ASSERT_FALSE(config::save_to(c, settings_file()));
    }
    std::filesystem::path settings_file() const { return dir.path / "config" / "tarnwick" / "config.json"; }

    // By default the tray host never answers.
    std::unique_ptr<App> create(App::Startup startup = {[] { return make_channel<std::optional<tray::Tray>>().second; }}) {
        return App::create(ctx, single::Instance{}, std::move(startup));
    }

    // Waits for the loader's answer the way frames would.
    std::optional<std::optional<std::string>> loader_answer(App& app) {
        // Tries for up to 5 s (500 times 10 ms). The outer optional says whether an answer came at
        // all, the inner one whether it held a token, so "no token stored" and "no answer" stay
        // apart.
        for (int i = 0; i < 500 && app.token_rx; ++i) {
            if (auto v = app.token_rx->try_recv()) return v;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    // Must stay ahead of the two environment entries: members are initialised in the order they
    // are declared, and both build their value from this path.
    test::ScratchDir dir;
    test::ScopedEnv home{"HOME", (dir.path / "home").string()};
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", (dir.path / "config").string()};
    test::FakeKeychain keychain;
    test::FakeContext ctx;
};

TEST_F(AppStartup, ThemeFirstThenSettingsAndTheLastNameInTheSignInField) {
    write_settings("paper");
    auto app = create();
    ASSERT_FALSE(ctx.commands.empty());
    EXPECT_EQ(ctx.commands.front(), "apply-theme");
    EXPECT_EQ(app->config.base_url, "http://127.0.0.1:9");
    EXPECT_EQ(app->login_name, "ada@example.test");
    EXPECT_EQ(app->theme, "paper");
    EXPECT_EQ(theme::ACTIVE, 3);
    EXPECT_TRUE(app->view.is_home());
    EXPECT_EQ(app->conn, ConnState::Offline);
    EXPECT_FALSE(app->tray);
}

TEST_F(AppStartup, UnknownThemeNamesBecomeSystemWithoutRewritingTheFile) {
    struct Case {
        const char* stored;
        const char* used;
        theme::SystemMode mode;
        std::uint8_t active;
    };
    // "Light" and "dark" are not theme names, so they fall back to system, which then follows the
    // mode: 1 for light, 0 for dark or unknown. The last two rows share the light mode and differ
    // in the result, which shows that a named theme does not follow it.
    const Case cases[] = {
        {"Light", "system", theme::SystemMode::Light, 1},
        {"dark", "system", theme::SystemMode::Dark, 0},
        {"", "system", theme::SystemMode::Unknown, 0},
        {"graphite", "graphite", theme::SystemMode::Light, 2},
        {"midnight", "midnight", theme::SystemMode::Light, 0},
        {"system", "system", theme::SystemMode::Light, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        write_settings(c.stored);
        // Read before create() and compared after it, so the replaced name is known to live in
        // memory alone.
        auto before = test::read_text(settings_file());
        ctx.mode = c.mode;
        auto app = create();
        EXPECT_EQ(app->config.theme, c.used);
        EXPECT_EQ(app->theme, c.used);
        EXPECT_EQ(theme::ACTIVE, c.active);
        EXPECT_EQ(test::read_text(settings_file()), before);
    }
}

TEST_F(AppStartup, StartAtSignInFollowsTheLoginItemNotTheFile) {
    // The file says the opposite of the login item in both halves, so a value taken from the file
    // would fail either check.
    write_settings("system", /*start_with_system=*/false);
    auto entry = dir.path / "config" / "autostart" / "app.tarnwick.Tarnwick.desktop";
    test::write_text(entry, "[Desktop Entry]\nType=Application\nExec=tarnwick\n");
    EXPECT_TRUE(create()->config.start_with_system);
    std::filesystem::remove(entry);
    write_settings("system", /*start_with_system=*/true);
    EXPECT_FALSE(create()->config.start_with_system);
}

TEST_F(AppStartup, TheTokenLoaderAnswersOnceWhileTheSplashShows) {
    write_settings("system");
    // Stored before create(), because the loader starts there and may read the keychain at once.
    keychain.write({"Tarnwick", "session-token"}, "stored-token");
    auto app = create();
    EXPECT_TRUE(app->restoring);
    EXPECT_TRUE(app->auth_busy);
    ASSERT_TRUE(app->token_rx);
    auto answer = loader_answer(*app);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::optional<std::string>("stored-token"));
    // It asked for a frame to take the answer, and sent nothing more.
    for (int i = 0; i < 100 && *ctx.thread_repaints == 0; ++i) std::this_thread::sleep_for(10ms);
    // The loader runs beside the test, and its request for a frame can come after the answer has
    // been read here, hence the short wait before this check.
    EXPECT_GE(*ctx.thread_repaints, 1);
    EXPECT_FALSE(app->token_rx->try_recv());

    keychain.set_unavailable(true);  // no keychain: no token, the sign-in card follows
    auto second = create();
    auto none = loader_answer(*second);
    ASSERT_TRUE(none);
    // An unreachable keychain still gives an answer, an empty one. Without it the splash would
    // have nothing to end it.
    EXPECT_FALSE(*none);
}

TEST_F(AppStartup, TheTrayComesLastAndMayBeMissing) {
    write_settings("system");
    bool asked = false;
    auto app = create({[&] {
        asked = true;
        auto [tx, rx] = make_channel<std::optional<tray::Tray>>();
        auto [rtx, rrx] = make_channel<tray::TrayRequest>();
        tx.send(tray::Tray{std::move(rrx), nullptr});  // a host that answers at once
        // The move is needed: rx is a structured binding, and a return does not move from one by
        // itself.
        return std::move(rx);
    }});
    EXPECT_TRUE(asked);
    // No frame has run yet, so create() itself takes an answer that is already waiting.
    EXPECT_TRUE(app->tray);
}

// A host that has not answered holds nothing up: the client runs as without
// a tray (a close ends it), and the tray comes with the late answer.
TEST_F(AppStartup, ALateTrayHostBringsTheTrayWhenItAnswers) {
    write_settings("system");
    // Kept outside the callback so that the sending end outlives create() and the test can answer
    // later.
    Sender<std::optional<tray::Tray>> host;
    auto app = create({[&] {
        auto [tx, rx] = make_channel<std::optional<tray::Tray>>();
        host = std::move(tx);
        return std::move(rx);
    }});
    EXPECT_FALSE(app->tray);
    app->config.close_to_tray = true;
    ctx.close_asked = true;
    app->logic(ctx);
    EXPECT_FALSE(app->hidden) << "hidden into a tray that is not there";
    // Withdrawn before the tray arrives. Otherwise the frame that takes the tray would also see a
    // close, and the two steps could not be told apart.
    ctx.close_asked = false;

    auto [rtx, rrx] = make_channel<tray::TrayRequest>();
    host.send(tray::Tray{std::move(rrx), nullptr});
    app->logic(ctx);
    ASSERT_TRUE(app->tray) << "the late answer brought no tray";
    ctx.close_asked = true;
    app->logic(ctx);
    EXPECT_TRUE(app->hidden) << "with the tray come, closing hides the window";
    rtx.send(tray::TrayRequest::Show);
    // With the close still asked for, the frame that handles Show could hide the window again.
    ctx.close_asked = false;
    app->logic(ctx);
    EXPECT_FALSE(app->hidden);
}

}  // namespace
}  // namespace tarnwick::app
