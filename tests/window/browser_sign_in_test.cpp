// The browser sign-in end to end in a real window: "Continue with Google"
// opens a scripted browser (the client's link opener) on the local
// service's sign-in page; the account it picks there signs the window in,
// and a return to the app with a forged state leaves it signed out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/palette_shots.hpp"
#include "support/rig.hpp"
#include "support/x_input.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada", "members": ["brook"]}]
})";

class BrowserSignIn : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    // An opener that runs the scripted browser with `args`, logging to `log`.
    std::string opener(const std::string& name, const std::string& args, const fs::path& log) {
        const fs::path script = world.dir.path / name;
        std::ofstream(script) << "#!/bin/sh\nexec '" << TARNWICK_SCRIPTED_BROWSER << "' --log '" << log.string()
                              << "' " << args << " \"$1\"\n";
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }

    // The browser's lines once it has finished (empty when it never does).
    static std::vector<std::string> browsed(const fs::path& log, std::chrono::seconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::vector<std::string> lines;
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (!lines.empty() && lines.back() == "done") return lines;
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }

    static bool has(const std::vector<std::string>& lines, const std::string& prefix) {
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    std::size_t resumes() {
        std::size_t n = 0;
        for (const auto& r : world.service->requests()) n += r.method == "GET" && r.path == "/user/me";
        return n;
    }

    test::RigWorld world{k_seed};
};

TEST_F(BrowserSignIn, AnAccountPickedInTheBrowserSignsTheWindowInAndAForgedStateDoesNot) {
    auto c = world.client("nell");
    ASSERT_TRUE(c && c->process().started());
    ASSERT_TRUE(c->wait_screen("sign-in"));

    const fs::path first = world.dir.path / "first.log";
    ASSERT_TRUE(c->ok("link-opener " + opener("pick-brook", "--pick @brook", first)));
    ASSERT_TRUE(c->click("Continue with Google"));
    const auto lines = browsed(first);
    ASSERT_FALSE(lines.empty()) << "the browser never finished";
    EXPECT_TRUE(has(lines, "open " + world.service->base_url() + "/auth/google?native=loopback&port=")) << lines[0];
    EXPECT_TRUE(has(lines, "page 200"));
    EXPECT_TRUE(has(lines, "answer 303"));
    EXPECT_TRUE(has(lines, "back http://127.0.0.1:"));
    EXPECT_TRUE(has(lines, "loopback 200 Signed in"));
    ASSERT_TRUE(c->wait_screen("home"));
    EXPECT_TRUE(world.service->wait_connection([](const auto& conn) { return conn.user == "db-2" && conn.joined; }, 10s))
        << "the live connection is Brook's";
    ASSERT_TRUE(c->wait("General"));
    ASSERT_TRUE(c->shot("browser-sign-in-signed-in"));

    ASSERT_TRUE(c->click("Account"));
    ASSERT_TRUE(c->click("Sign out"));
    ASSERT_TRUE(c->wait_screen("sign-in"));
    const std::size_t before = resumes();

    const fs::path second = world.dir.path / "second.log";
    ASSERT_TRUE(c->ok("link-opener " + opener("forge", "--pick @brook --forge-state", second)));
    ASSERT_TRUE(c->click("Continue with Google"));
    const auto forged = browsed(second);
    ASSERT_FALSE(forged.empty()) << "the browser never finished";
    EXPECT_TRUE(has(forged, "answer 303")) << "the service cannot tell a forged state";
    EXPECT_TRUE(has(forged, "loopback 200 Nothing to do here")) << "the app's listener refuses it";
    // A token let through would resume on the next frame; these frames pass first.
    ASSERT_TRUE(c->shot("browser-sign-in-forged-state"));
    ASSERT_TRUE(c->wait_screen("sign-in"));
    EXPECT_EQ(resumes(), before) << "no session was resumed";
    EXPECT_FALSE(c->widget("General"));
}

TEST_F(BrowserSignIn, TheSampleAccountsPasswordWorksInTheBrowserAndAWrongOneStaysThere) {
    auto c = world.client("nell");
    ASSERT_TRUE(c && c->process().started());
    ASSERT_TRUE(c->wait_screen("sign-in"));

    const fs::path wrong = world.dir.path / "wrong.log";
    ASSERT_TRUE(c->ok("link-opener " + opener("wrong", "--login ada --password secret-brook", wrong)));
    ASSERT_TRUE(c->click("Continue with Google"));
    const auto refused = browsed(wrong);
    ASSERT_FALSE(refused.empty());
    EXPECT_TRUE(has(refused, "answer 401"));
    EXPECT_FALSE(has(refused, "loopback"));

    const fs::path right = world.dir.path / "right.log";
    ASSERT_TRUE(c->ok("link-opener " + opener("right", "--login ada@example.test --password secret-ada", right)));
    ASSERT_TRUE(c->click("Continue with Google"));
    const auto lines = browsed(right);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(has(lines, "loopback 200 Signed in"));
    ASSERT_TRUE(c->wait_screen("home"));
    EXPECT_TRUE(world.service->wait_connection([](const auto& conn) { return conn.user == "db-1" && conn.joined; }, 10s));
}

TEST_F(BrowserSignIn, TheLegalLinksUnderTheCardOpenPagesTheServiceServes) {
    auto c = world.client("nell");
    ASSERT_TRUE(c && c->process().started());
    ASSERT_TRUE(c->wait_screen("sign-in"));
    for (const auto& [link, path] : {std::pair{"Privacy notice", "/privacy"}, std::pair{"Terms of use", "/terms"}}) {
        SCOPED_TRACE(link);
        const fs::path log = world.dir.path / (std::string(path).substr(1) + ".log");
        ASSERT_TRUE(c->ok("link-opener " + opener(std::string(path).substr(1), "--pick nothing", log)));
        ASSERT_TRUE(c->click(link));
        const auto lines = browsed(log);
        ASSERT_FALSE(lines.empty()) << "the browser never finished";
        EXPECT_EQ(lines[0], "open " + world.service->base_url() + path);
        EXPECT_TRUE(has(lines, "page 200"));
    }
}

// Without a browser, or without an answer from it, the card says what
// happened, with real X11 clicks: the opener's failure and a wait that
// runs out are notices, and the wait in between can be cancelled.
TEST_F(BrowserSignIn, TheCardSaysWhenNoBrowserOpensWhileItWaitsAndWhenTheWaitRunsOut) {
    test::XInput x(world.display);
    ASSERT_TRUE(x.ok()) << "no X display, or it lacks XTest";
    auto c = world.client("nell");
    ASSERT_TRUE(c && c->process().started());
    ASSERT_TRUE(c->wait_screen("sign-in"));
    const std::string waiting = "Waiting for your browser to finish signing in\xE2\x80\xA6";
    auto press = [&](const std::string& label) {
        auto w = c->control(label);
        if (w) x.click(*c, *w);
        return w.has_value();
    };

    // The desktop's opener finds no browser and says so by its status.
    ASSERT_TRUE(c->ok("link-opener false"));
    ASSERT_TRUE(press("Continue with Google"));
    const std::string failed = "Could not open a browser for the sign-in: false ended with status 1";
    EXPECT_TRUE(c->wait(failed, 10s)) << "the opener's failure said nothing";
    EXPECT_TRUE(c->wait_gone(waiting, 10s)) << "the card still waits for a browser that never opened";
    ASSERT_TRUE(c->wait_gone(failed, 10s)) << "the notice stayed";  // it stands over the card's lower part

    // A browser that never answers: the card waits, and the wait is cancelled.
    ASSERT_TRUE(c->ok("link-opener true"));
    ASSERT_TRUE(press("Continue with Google"));
    ASSERT_TRUE(c->wait(waiting, 10s)) << "the card does not say that it waits";
    EXPECT_TRUE(test::light_and_dark_shots(*c, "browser-sign-in-waiting"));
    ASSERT_TRUE(press("Cancel"));
    EXPECT_TRUE(c->wait_gone(waiting, 10s)) << "Cancel did not stop the wait";

    // The same, left alone until the listener's limit.
    ASSERT_TRUE(c->ok("oauth-limit 1500"));
    ASSERT_TRUE(press("Continue with Google"));
    ASSERT_TRUE(c->wait(waiting, 10s));
    EXPECT_TRUE(c->wait("The browser sign-in timed out. Please try again.", 30s)) << "the wait ran out in silence";
    EXPECT_TRUE(test::light_and_dark_shots(*c, "browser-sign-in-timed-out"));
    EXPECT_TRUE(c->wait_gone(waiting, 10s));
    auto button = c->control("Continue with Google");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->enabled);
}

}  // namespace
}  // namespace tarnwick
