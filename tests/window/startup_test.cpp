// The program started as real processes against the local service, with
// HOME and the XDG folders in a scratch folder and its own single-instance
// port: resuming a stored session, the sign-in card without one, and a
// second start that brings the first window forward and exits.
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/config.hpp"
#include "seed.hpp"
#include "service.hpp"
#include "support/child_process.hpp"
#include "support/rig.hpp"
#include "support/scratch_dir.hpp"
#include "support/small_disk.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

constexpr auto k_limit = 30s;  // software GL under a loaded machine starts slowly

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada"}]
})";

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        auto model = local_service::model_from_seed_text(k_seed, 1000);
        ASSERT_TRUE(model) << model.error;
        service = std::make_unique<local_service::Service>(std::move(*model));
        ASSERT_TRUE(service->start(0));
        config::Config c = config::Config::default_config();
        c.base_url = service->base_url();
        c.last_email = "ada@example.test";
        auto error = config::save_to(c, dir.path / "config" / "tarnwick" / "config.json");
        ASSERT_FALSE(error) << *error;
        instance_port = std::to_string(test::free_port());
    }

    std::map<std::string, std::string> env() const {
        std::map<std::string, std::string> e{
            {"HOME", (dir.path / "home").string()},
            {"XDG_CONFIG_HOME", (dir.path / "config").string()},
            {"XDG_DATA_HOME", (dir.path / "data").string()},
            {"XDG_CACHE_HOME", (dir.path / "cache").string()},
            {"XDG_RUNTIME_DIR", dir.path.string()},
            {"TARNWICK_LOG", "info"},
            // No session bus: the desktop services answer "none" at once.
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir.path / "no-bus").string()},
        };
        for (const char* name : {"DISPLAY", "PATH", "LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) e[name] = v;
        return e;
    }

    std::unique_ptr<test::ChildProcess> start(std::vector<std::string> args) {
        args.insert(args.begin(), {"--instance-port", instance_port});
        return std::make_unique<test::ChildProcess>(TARNWICK_STARTUP_CLIENT, args, env());
    }

    test::ScratchDir dir;
    std::unique_ptr<local_service::Service> service;
    std::string instance_port;
};

TEST_F(Startup, AStoredTokenIsResumedAndTheSessionGoesLive) {
    std::string token = service->sign_in("ada");
    ASSERT_FALSE(token.empty());
    // A slow check keeps the splash up: a quick one may end before the
    // first frame, which then shows the home screen at once.
    service->script_next("GET /user/me", {.delay = 3s, .route_reply = true});
    auto client = start({"--token", token});
    ASSERT_TRUE(client->started());
    EXPECT_TRUE(client->wait_line("screen splash", k_limit));
    ASSERT_TRUE(client->wait_line("screen home", k_limit)) << ::testing::PrintToString(client->lines());
    EXPECT_TRUE(service->wait_request("GET", "/user/me", 5s));
    // The live connection follows the resumed session, under Ada's id.
    EXPECT_TRUE(service->wait_connection([](const auto& c) { return c.user == "db-1"; }, 10s));
}

TEST_F(Startup, WithoutAStoredTokenTheSignInCardFollowsWithTheLastName) {
    auto client = start({});
    ASSERT_TRUE(client->started());
    ASSERT_TRUE(client->wait_line("screen sign-in login=ada@example.test", k_limit))
        << ::testing::PrintToString(client->lines());
    EXPECT_FALSE(service->wait_request("GET", "/user/me", 200ms));
}

TEST_F(Startup, ARefusedStoredTokenEndsOnTheSignInCard) {
    auto client = start({"--token", "not-a-session"});
    ASSERT_TRUE(client->wait_line("screen sign-in", k_limit)) << ::testing::PrintToString(client->lines());
    EXPECT_TRUE(service->wait_request("GET", "/user/me", 5s));
}

TEST_F(Startup, ASecondStartShowsTheFirstWindowAndExitsWithSuccess) {
    // Hidden, the first draws nothing; its frame step runs once the state
    // (and with it the single-instance listener) exists.
    auto first = start({"--hidden"});
    ASSERT_TRUE(first->wait_line("visible 0", k_limit)) << ::testing::PrintToString(first->lines());

    auto second = start({});
    EXPECT_EQ(second->wait_exit(k_limit), 0);
    EXPECT_TRUE(second->lines().empty());  // it never opened a window
    EXPECT_FALSE(second->wait_line("screen", 0ms));

    EXPECT_TRUE(first->wait_line("visible 1", k_limit)) << ::testing::PrintToString(first->lines());
    EXPECT_TRUE(first->wait_line("screen sign-in", k_limit)) << "the window shown again drew no frame";
    EXPECT_FALSE(first->wait_exit(0ms));  // the first keeps running
}

// The cache folder on a full disk: the GL driver's shader cache would die of
// SIGBUS in its mapped index there. The client starts, draws, and says why
// the cache is off, once.
TEST_F(Startup, AFullCacheDiskStartsWithTheShaderCacheOff) {
    test::SmallDisk full(dir.path / "full-cache", test::SmallDisk::Kind::full);
    if (!full.mounted()) GTEST_SKIP() << "no small disk for this test: " << full.error();
    auto e = env();
    e["XDG_CACHE_HOME"] = full.path().string();
    e.erase("MESA_SHADER_CACHE_DISABLE");
    // The log goes to stderr; here it joins the screen lines.
    test::ChildProcess client("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", TARNWICK_STARTUP_CLIENT, "--instance-port", instance_port}, e);
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.wait_line("screen sign-in", k_limit)) << ::testing::PrintToString(client.lines());
    int said = 0;
    for (const auto& line : client.lines())
        if (line.find("shader cache off") != std::string::npos) ++said;
    EXPECT_EQ(said, 1) << ::testing::PrintToString(client.lines());
    EXPECT_FALSE(client.wait_exit(std::chrono::milliseconds(0))) << "the client ended after its first frame";
}

}  // namespace
}  // namespace tarnwick
