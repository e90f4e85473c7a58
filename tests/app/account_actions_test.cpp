// The sign-in, sign-up, reset, user-name and sign-out actions: their checks
// and texts, what they send, and what signing out leaves behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "notify/links.hpp"
#include "support/app_harness.hpp"

namespace tarnwick::app {
namespace {

using test::AppHarness;

// A form that passes each check, so a case needs to change only what it is about. The password has
// exactly the six characters required.
net::SignupForm good_form() {
    return {"Ann", "ann_b", "ann@example.test", "secret", "secret", true};
}

// The first case breaks every field at once and expects the complaint about the name, which shows
// that the name is checked first and that one error is reported, not a list. The cases that follow
// break one rule each, and the last two must pass.
TEST(AccountActions, SignUpChecksInOrderAndStopsAtTheFirst) {
    struct Case {
        const char* what;
        std::function<void(net::SignupForm&)> change;
        std::optional<std::string> error;
    };
    // In UTF-8 each é takes two bytes, so five of them make ten. The five-letter password must
    // still be refused, which proves that characters are counted and not bytes.
    const std::string six_accented = "éééééé", five_accented = "ééééé";
    std::vector<Case> cases = {
        {"blank name with everything else wrong too",
         [](net::SignupForm& f) { f = {"  ", "a", "", "x", "y", false}; }, "Enter your name."},
        {"user name too short", [](net::SignupForm& f) { f.username = "ab"; },
         "Only letters, digits, dot and underscore, 3–24 characters."},
        {"user name with a blank after the at-sign", [](net::SignupForm& f) { f.username = "@ ann"; },
         "Only letters, digits, dot and underscore, 3–24 characters."},
        {"five accented letters", [&](net::SignupForm& f) { f.password = f.password_confirm = five_accented; },
         "The password needs at least 6 characters."},
        {"passwords differing in case", [](net::SignupForm& f) { f.password_confirm = "Secret"; },
         "The two passwords are not the same."},
        {"terms not accepted", [](net::SignupForm& f) { f.accept_terms = false; },
         "Please accept the Terms of use to continue."},
        {"six accented letters", [&](net::SignupForm& f) { f.password = f.password_confirm = six_accented; },
         std::nullopt},
        {"user name with blanks and two at-signs", [](net::SignupForm& f) { f.username = "  @@ann_b "; }, std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new app for each case, so no error, busy flag or queued command carries over.
        AppHarness h;
        h.app.config.base_url = "http://svc//";
        h.app.signup = good_form();
        c.change(h.app.signup);
        // Copied after the change and before the call, to show that cleaning the user name for the
        // request does not rewrite the form.
        const net::SignupForm typed = h.app.signup;
        h.app.sign_up();
        EXPECT_EQ(h.app.signup_error, c.error);
        EXPECT_EQ(h.app.signup, typed) << "the card keeps what was typed";
        auto sent = h.sent();
        if (c.error) {
            EXPECT_TRUE(sent.empty());
            EXPECT_FALSE(h.app.auth_busy);
        } else {
            // The same text fits both passing cases: "  @@ann_b " loses its blanks and both
            // at-signs on the way out. "@ ann" above fails because a blank is left once the
            // at-sign is gone.
            EXPECT_EQ(sent, std::vector<std::string>{"Signup:http://svc|Ann|ann_b|ann@example.test"});
            EXPECT_TRUE(h.app.auth_busy);
            // Both trailing slashes are cut, and the trimmed address is stored back in the
            // settings, unlike in a reset request.
            EXPECT_EQ(h.app.config.base_url, "http://svc");
        }
    }
}

TEST(AccountActions, SignInTrimsTheNameAndTheServerButNotThePassword) {
    AppHarness h;
    h.app.config.base_url = "http://svc//";
    // Blanks and a tab around the name must go, while the blanks around the password are part of
    // it and must arrive unchanged.
    h.app.login_name = "  ann@example.test\t";
    h.app.login_password = " pass word ";
    // Left over from an earlier attempt; a new one has to clear it.
    h.app.auth_error = "Invalid email or password.";
    h.app.sign_in();
    EXPECT_EQ(h.sent(), std::vector<std::string>{"Login:http://svc|ann@example.test| pass word "});
    EXPECT_TRUE(h.app.auth_busy);
    EXPECT_FALSE(h.app.auth_error);
    EXPECT_EQ(h.app.config.base_url, "http://svc");
}

TEST(AccountActions, ResetIsSentOnlyWithAnAddress) {
    AppHarness h;
    h.app.config.base_url = "http://svc/";
    // The first call finds the form as a new app has it, the second finds only blanks. Neither may
    // queue a command or set the busy flag, so one check after both is enough.
    h.app.request_reset();
    h.app.reset_form = ResetForm{"   "};
    h.app.request_reset();
    EXPECT_TRUE(h.sent().empty());
    EXPECT_FALSE(h.app.auth_busy);
    h.app.reset_form = ResetForm{" ann@example.test "};
    h.app.request_reset();
    EXPECT_EQ(h.sent(), std::vector<std::string>{"RequestReset:http://svc|ann@example.test"});
    EXPECT_EQ(h.app.config.base_url, "http://svc/") << "the setting itself is not changed";
    EXPECT_TRUE(h.app.auth_busy);
}

// The steps share one app and their order matters, because whether a name is asked depends on the
// name asked before it. "ann_b " cleans to the name just asked, so it keeps its status and sends
// nothing. After the too short and the empty name the last step asks for ann_b again, so those two
// must have made the app forget it.
TEST(AccountActions, UserNameChecksAskOncePerDistinctName) {
    AppHarness h;
    h.app.config.base_url = "http://svc/";
    struct Step {
        std::string typed;
        std::optional<std::pair<std::string, bool>> status;
        std::vector<std::string> sent;
    } steps[] = {
        {" @ann_b", std::pair{std::string("Checking…"), true}, {"Rest:UsernameAvailable:ann_b"}},
        {"ann_b ", std::pair{std::string("Checking…"), true}, {}},
        {"a", std::pair{std::string("Only letters, digits, dot and underscore, 3–24 characters."), false}, {}},
        {"", std::nullopt, {}},
        {"ann_b", std::pair{std::string("Checking…"), true}, {"Rest:UsernameAvailable:ann_b"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        h.app.pick_name = s.typed;
        // Called twice, as on two frames in a row: a second request for the same name would show
        // up as an extra entry in the list below.
        h.app.maybe_check_username();
        h.app.maybe_check_username();
        EXPECT_EQ(h.app.pick_status, s.status);
        // Each reading gives only what was queued since the one before; the empty lists in the
        // steps rely on that.
        EXPECT_EQ(h.sent(), s.sent);
    }
    // The sign-up card has no session yet: the check goes with the server named.
    h.app.signup.username = "@@ann_c";
    h.app.maybe_check_signup_username();
    EXPECT_EQ(h.sent(), std::vector<std::string>{"CheckUsername:http://svc|ann_c"});
    // The name is remembered in its cleaned form, without the at-signs, so it can be compared with
    // the next one cleaned the same way.
    EXPECT_EQ(h.app.signup_checked, "ann_c");
}

// The first case has a good name but no terms, the second the reverse. "a b" is three characters
// long, so its length is fine and only the blank can be what refuses it.
TEST(AccountActions, PickingAUserNameNeedsTheTermsAndTheShape) {
    struct Case {
        bool terms;
        std::string name;
        std::optional<std::pair<std::string, bool>> status;
        std::vector<std::string> sent;
    } cases[] = {
        {false, "ann_b", std::pair{std::string("Accept the terms of use to continue."), false}, {}},
        {true, "a b", std::pair{std::string("Only letters, digits, dot and underscore, 3–24 characters."), false}, {}},
        {true, " @ann_b ", std::nullopt, {"Rest:SetUsername:ann_b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        h.app.pick_terms = c.terms;
        h.app.pick_name = c.name;
        h.app.pick_username();
        EXPECT_EQ(h.app.pick_status, c.status);
        EXPECT_EQ(h.sent(), c.sent);
        // The busy flag must go with a request: if it were set after a refusal, no answer would
        // come to clear it.
        EXPECT_EQ(h.app.pick_busy, !c.sent.empty());
    }
}

// Everything of the signed-out account goes; the settings, the sign-in name
// and a running call stay.
TEST(AccountActions, SignOutLeavesNothingOfTheAccountButTheCall) {
    // Every field is given a value first, since a check for emptiness proves nothing about a field
    // that was empty all along. A new piece of account state needs a line both before and after
    // the sign-out.
    AppHarness h;
    App& a = h.app;
    a.token = "tok";
    a.me = protocol::UserInfo{.id = 7, .name = "Ann"};
    a.my_id = "db-7";
    a.conn = ConnState::Connected;
    a.login_name = "ann";
    a.login_password = "secret";
    a.view = View::room_of(3);
    // With a room joined and the connection up, leaving the room would be possible, so its absence
    // from the sent commands below means something.
    a.joined_room = 3;
    a.rooms = {protocol::RoomInfo{.id = 3}};
    a.room_msgs = {Msg::now("m1", "db-2", "Bo", "", "hi", {}, std::nullopt, false)};
    a.contacts = {Contact{.peer_id = "db-2"}};
    a.pm_msgs["db-2"] = a.room_msgs;
    a.pm_open = {"db-2"};
    a.contact_rows = {protocol::ContactRow{.user_id = 2, .status = "accepted"}};
    a.members = {protocol::MemberInfo{.id = 2}};
    a.room_users = {protocol::UserData{.id = "db-2"}};
    a.muted = {"db-9"};
    a.no_dm = {"db-8"};
    a.room_typers = {Typer{"db-2", "Bo", {}}};
    a.pm_typers["db-2"] = Typer{"db-2", "Bo", {}};
    a.avatars_pending = {"http://p/a.png"};
    // Counts how often the picture's release callback runs. The map holds the only reference to
    // the picture, so erasing the entry must run it exactly once; the callback shares ownership of
    // the counter.
    auto released = std::make_shared<int>(0);
    a.avatars["http://p/a.png"] =
        std::make_shared<const TexturePicture>(5, 32, 32, [released](std::uint64_t) { ++*released; });
    a.link_previews["http://x"] = std::nullopt;
    a.profile_form.name = "Ann";
    a.profile_form.loaded = true;
    a.card = ProfileCard{.user_id = "db-2"};
    a.composer_text = "draft";
    a.find_hits = {protocol::UserSearchHit{.id = 2}};
    a.admin_users = {nlohmann::json::object()};
    a.pm_more["db-2"] = true;
    a.tasks.reset_for(3);
    a.active_sent = true;
    // The peer is the same db-2 whose contact, messages and typing state are cleared, so the call
    // must not depend on any of them.
    a.call = CallState{.call_id = "c-1", .peer = "db-2", .phase = 3};
    // The server list is empty on purpose: the check is that the cache entry itself survives, not
    // what it holds.
    a.ice_cache = std::pair{std::vector<call::IceServer>{}, TimePoint{}};
    a.config.theme = "paper";

    a.sign_out();

    EXPECT_EQ(h.sent(), std::vector<std::string>{"Logout"}) << "no LeaveRoom";
    // The stored token is removed through the writer, so it is flushed before the keychain's calls
    // are read.
    a.token_writer().flush();
    EXPECT_EQ(h.keychain.calls(), std::vector<std::string>{"remove"});
    // One value still set is enough to fail this, as in the grouped checks below; the failure does
    // not say which one.
    EXPECT_FALSE(a.token || a.me || a.joined_room || a.active_sent || a.card);
    EXPECT_EQ(a.my_id, "");
    EXPECT_EQ(a.conn, ConnState::Offline);
    EXPECT_EQ(a.view, View::home());
    EXPECT_EQ(a.login_password, "");
    EXPECT_TRUE(a.rooms.empty() && a.room_msgs.empty() && a.contacts.empty() && a.pm_msgs.empty() &&
                a.pm_open.empty());
    EXPECT_TRUE(a.contact_rows.empty() && a.members.empty() && a.room_users.empty() && a.muted.empty() &&
                a.no_dm.empty());
    EXPECT_TRUE(a.room_typers.empty() && a.pm_typers.empty() && a.avatars_pending.empty() &&
                a.link_previews.empty() && a.find_hits.empty() && a.admin_users.empty() && a.pm_more.empty());
    EXPECT_TRUE(a.avatars.empty());
    EXPECT_EQ(*released, 1) << "the picture is let go with the account";
    EXPECT_EQ(a.composer_text, "");
    EXPECT_EQ(a.profile_form.name, "");
    EXPECT_FALSE(a.profile_form.loaded);
    EXPECT_EQ(a.tasks.room, std::nullopt);
    // What stays.
    ASSERT_TRUE(a.call);
    EXPECT_EQ(a.call->call_id, "c-1");
    EXPECT_TRUE(a.ice_cache) << "the running call may still need its servers";
    EXPECT_EQ(a.login_name, "ann");
    EXPECT_EQ(a.config.theme, "paper");
}

// The desktop's opener stands in as a script that records the address.
struct OpenerRecorder {
    std::filesystem::path dir, record;
    std::string previous;
    OpenerRecorder() {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/tarnwick-opener-XXXXXX";
        dir = ::mkdtemp(tmpl);
        record = dir / "record";
        auto script = dir / "opener";
        // Appends with >>, so a second opening does not overwrite the first. The stream is a
        // temporary and closes at the end of the statement, before anything can run the script.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // The opener is set for the whole process, so the one before is kept for the destructor to
        // put back.
        previous = notify::set_link_opener(script.string());
    }
    ~OpenerRecorder() {
        // Put back before the folder goes, so the opener in use never names a deleted script.
        notify::set_link_opener(previous);
        std::filesystem::remove_all(dir);
    }
    // The script writes from a process of its own, so the file is read afresh every 10 ms, at most
    // 500 times, or about 5 s. When the time runs out it returns the lines there are, and the
    // caller's comparison fails instead of hanging.
    std::vector<std::string> lines(std::size_t wanted) const {
        std::vector<std::string> out;
        for (int i = 0; i < 500; ++i) {
            out.clear();
            std::ifstream in(record);
            for (std::string l; std::getline(in, l);) out.push_back(l);
            if (out.size() >= wanted) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return out;
    }
};

TEST(AccountActions, BrowserSignInOpensTheStoredServerWithThePortAndState) {
    OpenerRecorder opener;
    AppHarness h;
    App& a = h.app;
    a.config.base_url = "http://svc.test/";  // used as stored, not trimmed
    a.auth_error = "old";

    a.sign_in_with_google(h.ctx);
    ASSERT_TRUE(a.oauth_wait);
    EXPECT_FALSE(a.auth_error);
    EXPECT_FALSE(a.auth_busy);
    EXPECT_EQ(a.oauth_wait->state.size(), 32u);
    // Built now, because the second attempt replaces the port and state this address is made from.
    // The double slash comes from the stored address being used untrimmed.
    const std::string first = "http://svc.test//auth/google?native=loopback&port=" +
                              std::to_string(a.oauth_wait->port) + "&state=" + a.oauth_wait->state;
    const auto first_state = a.oauth_wait->state;

    // Starting again abandons the first attempt for a new listener.
    a.sign_in_with_google(h.ctx);
    ASSERT_TRUE(a.oauth_wait);
    EXPECT_NE(a.oauth_wait->state, first_state);
    const std::string second = "http://svc.test//auth/google?native=loopback&port=" +
                               std::to_string(a.oauth_wait->port) + "&state=" + a.oauth_wait->state;
    auto opened = opener.lines(2);
    // The two scripts run independently and may write in either order, so both lists are sorted
    // before they are compared.
    std::sort(opened.begin(), opened.end());
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
    // The sign-in starts in the browser alone; no command goes to the network side.
    EXPECT_TRUE(h.sent().empty());
}

}  // namespace
}  // namespace tarnwick::app
