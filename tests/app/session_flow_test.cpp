// The application state against the local service over real sockets, two
// accounts: signing in saves the settings and adopts the account's theme,
// the lists arrive, a restarted service reconnects without losing what is on
// screen, an expired stored session returns to sign-in, and signing out then
// in as the other account leaves nothing of the first.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.hpp"
#include "config/config.hpp"
#include "config/token_store.hpp"
#include "seed.hpp"
#include "service.hpp"
#include "support/fake_context.hpp"
#include "support/fake_keychain.hpp"
#include "support/net_harness.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada", "theme": "midnight"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada", "members": ["brook"], "created_at": "2026-12-01T09:00:00Z"},
    {"id": 2, "name": "Ada only", "is_private": true, "owner": "ada", "created_at": "2026-12-02T09:00:00Z"}
  ],
  "contacts": [{"from": "ada", "to": "brook", "status": "accepted"}],
  "messages": [
    {"room": 1, "from": "brook", "text": "one", "id": "m0", "ts": "2026-12-01T10:00:00+00:00"},
    {"room": 1, "from": "brook", "text": "two", "id": "m1", "ts": "2026-12-01T10:01:00+00:00"},
    {"room": 1, "from": "brook", "text": "three", "id": "m2", "ts": "2026-12-01T10:02:00+00:00"}
  ]
})";

struct Flow {
    test::FakeKeychain keychain;
    test::ScratchDir dir;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.string()};
    std::unique_ptr<local_service::Service> svc;
    test::FakeContext ctx;
    std::unique_ptr<App> app;

    Flow() {
        auto model = local_service::model_from_seed_text(k_seed, 1000);
        EXPECT_TRUE(model) << model.error;
        svc = std::make_unique<local_service::Service>(std::move(*model));
        EXPECT_TRUE(svc->start(0));
        start_app();
    }

    // A fresh state, as a new start of the program would build it.
    void start_app() {
        app = std::make_unique<App>();
        app->permission_asked = true;  // no notification service here
        app->net = net::Net::start(ctx.repainter(), test::fast_timing());
        app->config = config::Config::load();
        // The first start has no settings file: point it at the service (with
        // a trailing "/", which the sign-in trims).
        if (!std::filesystem::exists(*config::config_path())) app->config.base_url = svc->base_url() + "/";
        app->login_name = app->config.last_email;
        app->theme = app->config.theme;
    }

    // Frames until `done` holds, or false after a few seconds.
    bool frames_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 8s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            app->logic(ctx);
            if (done()) return true;
            ctx.instant += 5ms;
            ctx.clock += 0.005;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    bool sign_in(const std::string& login, const std::string& password) {
        app->login_name = login;
        app->login_password = password;
        app->sign_in();
        bool ok = frames_until([&] { return app->token && app->conn == ConnState::Connected && !app->rooms.empty(); });
        if (!ok)
            ADD_FAILURE() << "token " << app->token.has_value() << " conn " << int(app->conn) << " rooms "
                          << app->rooms.size() << " auth_error " << app->auth_error.value_or("-") << " toast "
                          << (app->toast ? app->toast->text : "-") << " conn_error " << app->conn_error.value_or("-");
        return ok;
    }
};

std::vector<std::string> room_names(const App& a) {
    std::vector<std::string> out;
    for (const auto& r : a.rooms) out.push_back(r.name);
    return out;
}

TEST(SessionFlow, SignInSavesTheSettingsAdoptsTheThemeAndLoadsTheLists) {
    Flow f;
    f.app->theme = f.app->config.theme = "system";
    ASSERT_TRUE(f.sign_in("  ada@example.test ", "secret-ada"));
    EXPECT_EQ(f.app->my_id, "db-1");
    EXPECT_EQ(f.app->theme, "midnight");
    EXPECT_EQ(room_names(*f.app), (std::vector<std::string>{"Ada only", "General"}));
    ASSERT_TRUE(f.frames_until([&] { return !f.app->contact_rows.empty(); })) << "no contacts arrived";
    ASSERT_EQ(f.app->contact_rows.size(), 1u);
    EXPECT_EQ(f.app->contact_rows[0].user_id, 2);
    EXPECT_EQ(f.app->contact_rows[0].status, "accepted");
    EXPECT_FALSE(f.app->toast) << "the first connection shows no notice";

    auto saved = config::load_from(*config::config_path());
    EXPECT_EQ(saved.last_email, "ada@example.test");
    EXPECT_EQ(saved.base_url, f.svc->base_url());
    EXPECT_EQ(saved.theme, "midnight");
    f.app->token_writer().flush();
    EXPECT_EQ(config::token_store::load(), f.app->token);
}

TEST(SessionFlow, RestartedServiceReconnectsKeepingTheOpenRoom) {
    Flow f;
    ASSERT_TRUE(f.sign_in("ada", "secret-ada"));
    f.app->join_room(1, std::nullopt);
    ASSERT_TRUE(f.frames_until([&] { return f.app->joined_room == 1 && f.app->room_msgs.size() == 3; }));
    // A line only this screen holds: a replaced list would lose it.
    f.app->room_msgs.push_back(Msg::now("local", "db-2", "Brook", "", "hi", {}, std::nullopt, false));
    f.app->composer_text = "half typed";
    f.svc->clear_log();

    ASSERT_TRUE(f.svc->restart());
    // The drop and the new connection may land in one frame.
    ASSERT_TRUE(f.frames_until([&] { return f.app->toast && f.app->toast->text == "Reconnected!"; }));
    EXPECT_EQ(f.app->conn, ConnState::Connected);
    EXPECT_EQ(f.app->reconnects, 0u);
    EXPECT_EQ(f.app->composer_text, "half typed");
    EXPECT_TRUE(f.svc->wait_frame_type("JoinRoom", 3s));
    // The room's page after the new join merges into the kept list.
    ASSERT_TRUE(f.frames_until([&] { return !f.app->open_after_join && f.app->joined_room == 1; }));
    std::vector<std::string> ids;
    for (const auto& m : f.app->room_msgs) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"m0", "m1", "m2", "local"}));
}

TEST(SessionFlow, ExpiredStoredSessionClearsTheKeychainAndReturnsToSignIn) {
    Flow f;
    ASSERT_TRUE(f.sign_in("ada", "secret-ada"));
    f.app->token_writer().flush();
    ASSERT_TRUE(config::token_store::load());
    f.svc->with_model([](local_service::Model& m) { m.sessions.clear(); });

    // The next start resumes the stored token, which the service no longer knows.
    f.start_app();
    auto [tx, rx] = make_channel<std::optional<std::string>>();
    tx.send(config::token_store::load());
    f.app->token_rx = std::move(rx);
    f.app->auth_busy = f.app->restoring = true;
    ASSERT_TRUE(f.frames_until([&] { return !f.app->restoring; }));
    f.app->token_writer().flush();
    EXPECT_FALSE(config::token_store::load());
    EXPECT_FALSE(f.app->token);
    EXPECT_FALSE(f.app->auth_busy);
    EXPECT_FALSE(f.app->toast);
}

size_t live_handshakes(const local_service::Service& svc) {
    size_t n = 0;
    for (const auto& r : svc.requests()) n += r.method == "GET" && r.path == "/ws";
    return n;
}

// The service forgets a session in use: the next refusal (401), at the live
// connection's handshake or at any request, ends it for good, with a word.
TEST(SessionFlow, ASessionTheServiceForgetsEndsAtItsFirstRefusal) {
    struct Case {
        const char* name;
        bool restart;  // the live connection is refused; else a request is
    };
    for (const Case c : {Case{"restarted service", true}, Case{"revoked token, a request", false}}) {
        SCOPED_TRACE(c.name);
        Flow f;
        ASSERT_TRUE(f.sign_in("ada", "secret-ada"));
        f.app->join_room(1, std::nullopt);
        ASSERT_TRUE(f.frames_until([&] { return f.app->joined_room == 1; }));
        f.svc->with_model([](local_service::Model& m) { m.sessions.clear(); });
        if (c.restart) {
            ASSERT_TRUE(f.svc->restart());
        } else {
            f.app->net.rest(net::Rest{net::Rest::Rooms{}});
        }
        ASSERT_TRUE(f.frames_until([&] { return !f.app->token; })) << "the session stayed: " << int(f.app->conn);
        EXPECT_EQ(f.app->auth_error.value_or("-"), "Your session has expired. Please sign in again.");
        EXPECT_EQ(f.app->view, View::home());
        EXPECT_TRUE(f.app->rooms.empty());
        f.app->token_writer().flush();
        EXPECT_FALSE(config::token_store::load());
        // Nothing tries the dead token again.
        const size_t handshakes = live_handshakes(*f.svc);
        f.frames_until([] { return false; }, 1s);
        EXPECT_EQ(live_handshakes(*f.svc), handshakes);
        EXPECT_EQ(f.app->conn, ConnState::Offline);
    }
}

// A line whose echo (a room's) or confirmation (a private one's) has not
// come when the connection ends goes back to the composer with a word; a
// line the service showed it has stays sent.
TEST(SessionFlow, ALineTheServiceDidNotShowItHasComesBackWhenTheConnectionEnds) {
    struct Case {
        const char* name;
        bool room;
    };
    for (const Case c : {Case{"room", true}, Case{"private", false}}) {
        SCOPED_TRACE(c.name);
        Flow f;
        ASSERT_TRUE(f.sign_in("ada", "secret-ada"));
        if (c.room) {
            f.app->join_room(1, std::nullopt);
            ASSERT_TRUE(f.frames_until([&] { return f.app->joined_room == 1 && f.app->room_msgs.size() == 3; }));
        } else {
            f.app->open_pm("db-2");
        }
        auto mine = [&](const std::string& text) {
            auto& list = c.room ? f.app->room_msgs : f.app->pm_msgs["db-2"];
            return std::count_if(list.begin(), list.end(), [&](const Msg& m) { return m.text == text; });
        };
        // One line the service takes and shows back.
        f.app->composer_text = "seen";
        f.app->submit();
        ASSERT_TRUE(f.frames_until([&] { return f.app->unconfirmed.empty(); })) << "no echo of the first line";
        ASSERT_EQ(mine("seen"), 1);

        // The next one goes out to a service that reads nothing more, then stops.
        auto conn = f.svc->wait_connection([](const auto& k) { return k.user == "db-1"; }, 3s);
        ASSERT_TRUE(conn);
        ASSERT_TRUE(f.svc->stall(conn->id));
        f.app->composer_text = "lost?";
        f.app->submit();
        EXPECT_EQ(f.app->composer_text, "");
        f.frames_until([] { return false; }, 200ms);
        f.svc->stop();
        ASSERT_TRUE(f.frames_until([&] { return f.app->conn != ConnState::Connected; }));
        EXPECT_EQ(f.app->composer_text, "lost?") << "the line was dropped in silence";
        ASSERT_TRUE(f.app->toast);
        EXPECT_EQ(f.app->toast->text, "Not sent – your message is back in the composer.");
        EXPECT_EQ(mine("lost?"), 0) << "a line shown as sent that is in the composer again";
        EXPECT_EQ(mine("seen"), 1);

        // Back again, the composer still holds it, and nothing else came back.
        ASSERT_TRUE(f.svc->restart());
        ASSERT_TRUE(f.frames_until([&] { return f.app->conn == ConnState::Connected; }));
        EXPECT_EQ(f.app->composer_text, "lost?");
    }
}

TEST(SessionFlow, SignOutThenInAsTheOtherAccountShowsNothingOfTheFirst) {
    Flow f;
    ASSERT_TRUE(f.sign_in("ada", "secret-ada"));
    f.app->join_room(2, std::nullopt);
    f.app->composer_text = "for Ada's eyes";
    f.app->pm_msgs["db-2"].push_back(Msg::now("p1", "db-1", "Ada", "", "secret", {}, std::nullopt, true));
    f.app->contacts.push_back(Contact{.peer_id = "db-2", .name = "Brook"});
    f.app->members.push_back(protocol::MemberInfo{.id = 1, .name = "Ada Lovelace"});
    f.app->muted.insert("db-3");

    f.app->sign_out();
    EXPECT_EQ(f.app->view, View::home());
    ASSERT_TRUE(f.sign_in("brook", "secret-brook"));
    EXPECT_EQ(f.app->my_id, "db-2");
    EXPECT_EQ(f.app->me->name, "Brook Mendel");
    EXPECT_EQ(room_names(*f.app), std::vector<std::string>{"General"});
    EXPECT_TRUE(f.app->pm_msgs.empty());
    EXPECT_TRUE(f.app->contacts.empty());
    EXPECT_TRUE(f.app->members.empty());
    EXPECT_TRUE(f.app->muted.empty());
    EXPECT_EQ(f.app->composer_text, "");
    EXPECT_FALSE(f.app->joined_room);
    EXPECT_EQ(config::load_from(*config::config_path()).last_email, "brook");
}

}  // namespace
}  // namespace tarnwick::app
