// The frame step against a scripted window: the order in which a frame takes
// its inputs, the back-key chain, the title, closing to the tray, show and
// quit requests, the repaint schedule, and the start-up outcomes.
#include "app/app.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/app_harness.hpp"
#include "support/fake_context.hpp"
#include "support/fake_keychain.hpp"
#include "support/scratch_dir.hpp"
#include "support/net_tap.hpp"
#include "theme/palette.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using test::FakeContext;
using test::NetTap;

// Members are built in this order and destroyed in reverse. The keychain, the scratch directory
// and the environment override therefore exist before App is constructed and outlast it, and `xdg`
// can read `dir.path` only because `dir` comes first. Moving `app` up would break this.
struct Fixture {
    // A sign-in writes the settings file and the keychain: both stay here.
    test::FakeKeychain keychain;
    test::ScratchDir dir;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.string()};
    FakeContext ctx;
    App app;
    NetTap net;
    Sender<tray::TrayRequest> tray_tx;
    Sender<single::ShowRequest> instance_tx;
    Sender<notify::Activation> activate_tx;

    // Wires each input channel of the app to a sender the test holds. Without a tray, `app.tray`
    // stays unset and `tray_tx` stays empty, which the closing test relies on. The network hook
    // captures `this`, so a Fixture must stay where it was built and not be moved or copied.
    explicit Fixture(bool with_tray = true) {
        // Every command sent shows in the context's log, interleaved.
        net = NetTap::attach(app.net, [this] { ctx.commands.push_back("net"); });
        app.permission_asked = true;  // no notification service here
        app.config.base_url = "http://svc";
        if (with_tray) {
            auto [tx, rx] = make_channel<tray::TrayRequest>();
            tray_tx = std::move(tx);
            app.tray = tray::Tray{std::move(rx), nullptr};
        }
        auto [itx, irx] = make_channel<single::ShowRequest>();
        instance_tx = std::move(itx);
        app.instance_rx = std::move(irx);
        auto [atx, arx] = make_channel<notify::Activation>();
        activate_tx = std::move(atx);
        app.activate_rx = std::move(arx);
        // The active palette is a global shared by all tests in the process, so a test that ended
        // on the light one must not leak into the next.
        theme::ACTIVE = 0;
    }

    // Runs one frame. The log is cleared first, so afterwards it holds just what this frame did.
    // The back key and the close request last for one frame and are reset here; focus, mode and
    // minimized state persist until a test changes them. Both clocks advance after the step, so
    // the frame runs at exactly the time a test read before calling it.
    void frame() {
        ctx.commands.clear();
        app.logic(ctx);
        ctx.back = false;
        ctx.close_asked = false;
        ctx.instant += 16ms;
        ctx.clock += 0.016;
    }

    // Reading the tap also empties it, so each call reports just the commands sent since the last
    // one. Some tests call `net.sent()` and ignore the result for that reason.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : net.sent()) out.push_back(test::describe_command(c));
        return out;
    }

    // Puts the app in the state of waiting for the stored token, with the splash up. The caller
    // must hold on to the returned sender: destroying it closes the channel, which the app takes
    // as a loader that ended without an answer.
    Sender<std::optional<std::string>> loader() {
        auto [tx, rx] = make_channel<std::optional<std::string>>();
        app.token_rx = std::move(rx);
        app.auth_busy = app.restoring = true;
        // A name from a structured binding is not moved implicitly on return, so the move has to
        // be written out here.
        return std::move(tx);
    }

    // Whatever is sent through the returned sender reaches the app as the token the browser
    // brought back, and the next frame resumes it.
    Sender<std::string> browser_sign_in() {
        auto [tx, rx] = make_channel<std::string>();
        app.oauth_wait = oauth::Wait{std::move(rx), 4000, "state"};
        return std::move(tx);
    }
};

// A call whose engine the test plays: events go in through `engine`, and
// `hangups()` counts the Hangup commands the handle sent.
struct PlayedCall {
    // This end feeds CallEvents to the app, while `commands` receives what the call's handle sends
    // back. Both belong to the test, so they remain usable after the app has dropped the call.
    Sender<call::CallEvent> engine;
    Receiver<call::engine::EngineCommand> commands;

    // Installs a call directly in the given phase, without the signalling that would lead there.
    // In the tests a Connected event leads to phase 3, and Unstable turns 3 into 4.
    void start(App& app, bool outgoing, std::uint8_t phase) {
        auto [tx, rx] = make_channel<call::CallEvent>();
        auto [cmd_tx, cmd_rx] = make_channel<call::engine::EngineCommand>();
        engine = std::move(tx);
        commands = std::move(cmd_rx);
        CallState c;
        c.call_id = "c-1-0";
        c.outgoing = outgoing;
        c.phase = phase;
        c.handle.emplace(std::move(rx), std::move(cmd_tx));
        app.call = std::move(c);
    }
    // Drains the command queue while counting, so a second call sees only newer commands. The
    // boolean adds 1 for a Hangup and 0 for another command.
    int hangups() {
        int n = 0;
        while (auto c = commands.try_recv())
            n += std::holds_alternative<call::engine::EngineCommand::Hangup>(c->kind);
        return n;
    }
};

call::CallEvent connected() { return {call::CallEvent::Connected{}}; }
call::CallEvent unstable() { return {call::CallEvent::Unstable{}}; }
call::CallEvent ended(std::string reason) { return {call::CallEvent::Ended{std::move(reason)}}; }

Contact unread_contact(std::string peer, std::uint32_t unread) {
    Contact c;
    c.peer_id = std::move(peer);
    c.unread = unread;
    return c;
}

protocol::UserInfo user(std::int32_t id, std::string name) {
    protocol::UserInfo u;
    u.id = id;
    u.name = std::move(name);
    return u;
}

// Arms every input at once and runs a single frame, so the order of the log is the order in which
// the step handles them. A change that moves one handler past another fails here even if each
// still works alone.
TEST(FrameStep, TakesEachInputInItsPlaceInTheFrame) {
    Fixture f;
    f.app.card = ProfileCard{};
    f.ctx.back = true;
    auto loader = f.loader();
    loader.send(std::string("stored"));
    f.app.theme = "system";
    f.ctx.mode = theme::SystemMode::Light;
    // Its time ran out a second ago, so this frame must remove it and ask for one repaint.
    f.app.room_typers.push_back(Typer{"db-2", "Bob", f.ctx.instant - 1s});
    f.app.token = "old";  // so regaining focus asks for the unread counts
    f.app.was_focused = false;
    f.app.pending_notice = PendingNotice{"queued", true};
    auto browser = f.browser_sign_in();
    browser.send("from-browser");
    f.net.push(net::NetEvent{net::NetEvent::LoggedIn{"new", user(4, "Dora"), ""}});
    // LoggedIn and the connected state meet in one frame, so the sign-in commands must go out
    // before presence does.
    f.app.conn = ConnState::Connected;
    f.app.contacts.push_back(unread_contact("db-9", 1));
    PlayedCall call;
    call.start(f.app, true, 3);  // connected and quiet
    f.instance_tx.send({});
    // The window starts hidden, the second start shows it, and the close request hides it again,
    // so it ends hidden. Presence is sent before the showing and therefore reports 0.
    f.app.hidden = true;
    f.ctx.close_asked = true;

    f.frame();

    // Network commands appear only as "net" here. The seven of them line up one by one with the
    // seven described in the next check, which tells which command took which place.
    const std::vector<std::string> expected = {
        "repaint",  // back key: the card closes
        "net",      // the stored token is resumed
        "repaint",  // the system went light
        "repaint",  // a typing indicator expired
        "net",      // focus came back: unread counts
        "net",      // the browser's token is resumed
        "net",      // LoggedIn answered with Connect
        "net",      // then the rooms
        "net",      // and the contacts
        "repaint-after:500",  // the call timer
        "net",      // presence
        "title:Tarnwick (1)",
        "show", "restore", "focus",  // the second start
        "cancel-close", "hide",      // the close goes to the tray
        "repaint-after:250",         // hidden
    };
    EXPECT_EQ(f.ctx.commands, expected);
    EXPECT_EQ(f.sent(), (std::vector<std::string>{"Resume:http://svc|stored", "Rest:Unread",
                                                  "Resume:http://svc|from-browser", "Connect:Dora", "Rest:Rooms",
                                                  "Rest:Contacts", "Ws:Presence:0"}));
    EXPECT_FALSE(f.app.card);
    EXPECT_FALSE(f.app.token_rx);
    EXPECT_FALSE(f.app.oauth_wait);
    EXPECT_EQ(theme::ACTIVE, 1);
    EXPECT_TRUE(f.app.room_typers.empty());
    ASSERT_TRUE(f.app.toast);
    EXPECT_EQ(f.app.toast->text, "queued");
    EXPECT_TRUE(f.app.toast->error);
    EXPECT_TRUE(f.app.hidden);
    // The sign-in replaced "old", the token that was there only so that returning focus would ask
    // for the unread counts.
    EXPECT_EQ(f.app.token, "new");
}

// Covers what can come out of the token channel. The splash stays while the answer is pending or a
// token is being resumed; it ends when there is no token or the sender is gone without a word.
TEST(FrameStep, StoredTokenAnswerDecidesBetweenResumeAndSignIn) {
    struct Case {
        const char* what;
        std::function<void(Sender<std::optional<std::string>>&)> answer;
        bool receiver_kept;
        bool splash;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"nothing yet", [](auto&) {}, true, true, {}},
        {"a token", [](auto& tx) { tx.send(std::string("t1")); }, false, true, {"Resume:http://svc|t1"}},
        {"no token", [](auto& tx) { tx.send(std::nullopt); }, false, false, {}},
        {"loader ended silently", [](auto& tx) { tx = Sender<std::optional<std::string>>(); }, false, false, {}},
        {"answered then ended", [](auto& tx) {
             // The token is queued before the channel closes, so the app must read what is waiting
             // before it treats the closed channel as a failure.
             tx.send(std::string("t2"));
             tx = Sender<std::optional<std::string>>();
         }, false, true, {"Resume:http://svc|t2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        auto tx = f.loader();
        c.answer(tx);
        f.frame();
        EXPECT_EQ(f.app.token_rx.has_value(), c.receiver_kept);
        EXPECT_EQ(f.app.restoring, c.splash);
        EXPECT_EQ(f.app.auth_busy, c.splash);
        EXPECT_EQ(f.sent(), c.sent);
        // A second answer is never taken.
        if (tx) tx.send(std::string("late"));
        // The "nothing yet" case is left out because its receiver is still waiting, so the late
        // answer would rightly be taken there.
        if (!c.receiver_kept) {
            f.frame();
            EXPECT_EQ(f.sent(), std::vector<std::string>{});
        }
    }
}

// Each of the three outcomes must clear both `restoring` and `auth_busy`, or the splash would stay
// up. Only a refusal leaves an error to show; an expired session ends quietly at the sign-in form.
TEST(FrameStep, SignInOutcomesEndTheSplash) {
    struct Case {
        const char* what;
        net::NetEvent event;
        bool signed_in;
        std::optional<std::string> auth_error;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"resumed", net::NetEvent{net::NetEvent::LoggedIn{"tok", user(12, "Ann"), "http://moved"}}, true, {},
         {"Connect:Ann", "Rest:Rooms", "Rest:Contacts"}},
        {"refused", net::NetEvent{net::NetEvent::LoginFailed{"Login failed"}}, false, "Login failed", {}},
        {"expired", net::NetEvent{net::NetEvent::SessionExpired{}}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.app.auth_busy = f.app.restoring = true;
        f.net.push(c.event);
        f.frame();
        EXPECT_FALSE(f.app.restoring);
        EXPECT_FALSE(f.app.auth_busy);
        EXPECT_EQ(f.app.token.has_value(), c.signed_in);
        EXPECT_EQ(f.app.auth_error, c.auth_error);
        EXPECT_EQ(f.sent(), c.sent);
        if (c.signed_in) {
            // The client's own id is the account number with a "db-" prefix: 12 becomes "db-12".
            // Messages name their sender in the same form.
            EXPECT_EQ(f.app.my_id, "db-12");
            EXPECT_EQ(f.app.me->name, "Ann");
            EXPECT_EQ(f.app.config.base_url, "http://moved");
        }
    }
}

// Everything the back key closes, all open at once.
void open_everything(App& a) {
    a.admin_confirm = admin_confirm::DeleteRoom{"r", 1};
    a.viewer = protocol::FileRef{};
    a.reaction_menu = "m1";
    a.actions_for = "m2";
    a.card = ProfileCard{};
    a.emoji_open = true;
    a.attach_open = true;
    a.invite_open = true;
    // The query and the hits are filled so that the test can see them emptied along with the
    // dialog.
    a.invite_query = "bo";
    a.invite_hits = {protocol::UserSearchHit{}};
    a.rename_room = {{3, "new"}};
    a.confirm = confirm::DeleteMessage{"m3", {}};
    a.requests_open = true;
    a.settings_open = true;
    a.profile_form.loaded = true;
    a.admin_open = true;
    // Side panes count as overlays, and so as something to close, only in the narrow layout.
    a.narrow = true;
    a.details_open = true;
    a.show_files = true;
    a.view = View::room_of(3);
    // Being joined to the room is what makes leaving it send LeaveRoom, so it is set together with
    // the view.
    a.joined_room = 3;
}

// Walks the whole chain, one press per frame. Each check wants its own layer closed and the next
// one still open, so a press that closes two layers or takes them out of order fails at the step
// where it happens.
TEST(BackKey, ClosesOneThingPerPressInItsOrderThenLeavesTheRoomOnce) {
    Fixture f;
    open_everything(f.app);
    using Check = std::function<bool(const App&)>;
    // After each press: what must now be closed (and what must still be open).
    const std::vector<std::pair<const char*, Check>> chain = {
        {"admin confirmation", [](const App& a) { return !a.admin_confirm && a.viewer; }},
        {"media viewer", [](const App& a) { return !a.viewer && a.reaction_menu; }},
        {"reaction popup", [](const App& a) { return !a.reaction_menu && a.actions_for; }},
        {"action bar", [](const App& a) { return !a.actions_for && a.card; }},
        {"profile card", [](const App& a) { return !a.card && a.emoji_open; }},
        {"picker and attach menu", [](const App& a) { return !a.emoji_open && !a.attach_open && a.invite_open; }},
        {"invite dialog",
         [](const App& a) { return !a.invite_open && a.invite_query.empty() && a.invite_hits.empty() && a.confirm; }},
        {"room dialogs together",
         [](const App& a) { return !a.rename_room && !a.confirm && !a.requests_open && a.settings_open; }},
        {"settings page", [](const App& a) { return !a.settings_open && !a.profile_form.loaded && a.admin_open; }},
        {"admin panel", [](const App& a) { return !a.admin_open && a.details_open; }},
        {"side panes", [](const App& a) { return !a.details_open && !a.show_files && a.view.is_room(); }},
        {"the room", [](const App& a) { return a.view.is_home() && !a.joined_room; }},
        {"nothing left", [](const App& a) { return a.view.is_home(); }},
    };
    // The last entry presses the key with nothing left to close and shows that the room is not
    // left a second time.
    for (const auto& [what, closed] : chain) {
        SCOPED_TRACE(what);
        f.ctx.back = true;
        f.frame();
        EXPECT_TRUE(closed(f.app));
        // The back key is the first input a frame handles, so its repaint leads the log. Even a
        // press that closes nothing asks for one.
        EXPECT_EQ(f.ctx.commands.front(), "repaint");
        auto sent = f.sent();
        // The comparison goes through std::string because `what` is a plain pointer, and comparing
        // two pointers would not compare their text.
        EXPECT_EQ(sent, std::string(what) == "the room" ? std::vector<std::string>{"Ws:LeaveRoom"}
                                                        : std::vector<std::string>{});
    }
}

TEST(BackKey, SidePanesStayInTheWideLayoutAndPrivateConversationsSendNothing) {
    Fixture f;
    f.app.details_open = true;
    f.app.view = View::pm_of("db-5");
    f.ctx.back = true;
    f.frame();
    EXPECT_TRUE(f.app.details_open);  // wide layout: the pane is not an overlay
    EXPECT_TRUE(f.app.view.is_home());
    EXPECT_TRUE(f.sent().empty());

    // Without the key nothing changes.
    f.app.card = ProfileCard{};
    // frame() has already reset the back flag, so this one runs without the key.
    f.frame();
    EXPECT_TRUE(f.app.card);
}

// The number counts conversations, not messages: contacts "a" with 2 and "b" with 1 add one each,
// "c" with 0 adds nothing, and the unread room adds one, which gives 3.
TEST(Title, CountsUnreadConversationsAndIsSentOnlyWhenItChanges) {
    Fixture f;
    f.app.contacts = {unread_contact("a", 2), unread_contact("b", 1),
                      unread_contact("c", 0)};
    protocol::RoomInfo read_room, unread_room;
    unread_room.unread = true;
    f.app.rooms = {read_room, unread_room};
    f.frame();
    EXPECT_EQ(f.ctx.titles(), std::vector<std::string>{"Tarnwick (3)"});
    f.frame();
    // The same count gives the same title, so the second frame sends nothing; `title_shown`
    // remembers what the window already has.
    EXPECT_TRUE(f.ctx.titles().empty());
    for (auto& c : f.app.contacts) c.unread = 0;
    f.app.rooms[1].unread = false;
    f.frame();
    EXPECT_EQ(f.ctx.titles(), std::vector<std::string>{"Tarnwick"});
    EXPECT_EQ(f.app.title_shown, "Tarnwick");
}

// Hiding needs the setting on, a tray to come back from, and no quit under way. The first row has
// all three, and each other row takes one away. When the app does not hide, the close request must
// not be cancelled, or the window could not be closed.
TEST(Closing, HidesOnlyWithTheSettingOnAndATrayAndNotWhileQuitting) {
    struct Case {
        bool setting;
        bool tray;
        bool quitting;
        bool hides;
    };
    const Case cases[] = {
        {true, true, false, true},
        {true, false, false, false},
        {false, true, false, false},
        {true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << c.tray << c.quitting);
        Fixture f(c.tray);
        f.app.config.close_to_tray = c.setting;
        f.app.quitting = c.quitting;
        f.ctx.close_asked = true;
        f.frame();
        EXPECT_EQ(f.app.hidden, c.hides);
        auto has = [&](const char* cmd) {
            return std::find(f.ctx.commands.begin(), f.ctx.commands.end(), cmd) != f.ctx.commands.end();
        };
        EXPECT_EQ(has("cancel-close"), c.hides);
        EXPECT_EQ(has("hide"), c.hides);
        EXPECT_EQ(has("repaint-after:250"), c.hides);
    }
    // No close request: nothing happens at all.
    Fixture f;
    f.frame();
    EXPECT_FALSE(f.app.hidden);
}

// Show is queued ahead of Quit, yet the window must not flash up before closing. The step
// therefore has to read all waiting tray requests before acting on any, and stop after the close:
// only the title, set earlier in the frame, comes before it.
TEST(ShowAndQuit, QuitWinsOverShowInTheSameFrameAndEndsTheStep) {
    Fixture f;
    f.app.hidden = true;
    f.tray_tx.send(tray::TrayRequest::Show);
    f.tray_tx.send(tray::TrayRequest::Quit);
    f.instance_tx.send({});
    f.frame();
    EXPECT_EQ(f.ctx.commands, (std::vector<std::string>{"title:Tarnwick", "close"}));
    EXPECT_TRUE(f.app.quitting);
    EXPECT_TRUE(f.app.hidden);  // not shown first; no hidden repaint either
}

// Source 0 is the tray menu, 1 a second start of the program, 2 a click on a notification.
TEST(ShowAndQuit, EachSourceShowsTheHiddenWindow) {
    for (int source = 0; source < 3; ++source) {
        SCOPED_TRACE(source);
        Fixture f;
        f.app.hidden = true;
        if (source == 0) f.tray_tx.send(tray::TrayRequest::Show);
        if (source == 1) f.instance_tx.send({});
        if (source == 2) f.activate_tx.send({});
        f.frame();
        EXPECT_FALSE(f.app.hidden);
        // Compares from the end because the first frame also sets the title. It shows too that no
        // hidden-window repaint follows once the window is back.
        EXPECT_EQ(std::vector<std::string>(f.ctx.commands.end() - 3, f.ctx.commands.end()),
                  (std::vector<std::string>{"show", "restore", "focus"}));
    }
    // Hide, then Quit from the tray closes for good.
    Fixture f;
    f.ctx.close_asked = true;
    f.frame();
    EXPECT_TRUE(f.app.hidden);
    f.tray_tx.send(tray::TrayRequest::Quit);
    f.frame();
    EXPECT_EQ(f.ctx.commands.back(), "close");
    // Quit leaves `quitting` set, so this request goes through although the setting and the tray
    // would otherwise turn it into hiding.
    f.ctx.close_asked = true;  // the close that follows is not turned into hiding
    f.frame();
    EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "cancel-close"), 0);
}

// A hidden window gets no input to wake it, so each hidden frame has to schedule the next;
// otherwise requests from the tray would wait unread.
TEST(RepaintSchedule, EveryQuarterSecondWhileHiddenOnly) {
    Fixture f;
    f.frame();
    f.frame();
    // Searching at position 0 only makes this a prefix test, which covers both "repaint" and
    // "repaint-after:". The log holds just the second frame, as frame() clears it.
    for (const auto& c : f.ctx.commands) EXPECT_EQ(c.rfind("repaint", 0), std::string::npos) << c;
    f.app.hidden = true;
    for (int i = 0; i < 3; ++i) {
        f.frame();
        EXPECT_EQ(f.ctx.commands.back(), "repaint-after:250");
    }
}

TEST(Focus, UnreadCountsOnlyOnTheFrameFocusReturnsAndOnlySignedIn) {
    Fixture f;
    f.app.token = "t";
    // The app starts out as not focused, so frame 0 already counts as focus returning. After that,
    // only frames 3 and 5 follow an unfocused one and ask again.
    const bool focus[] = {true, true, false, true, false, true};
    const int asked[] = {1, 0, 0, 1, 0, 1};
    for (std::size_t i = 0; i < std::size(focus); ++i) {
        SCOPED_TRACE(i);
        f.ctx.has_focus = focus[i];
        f.frame();
        EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "net"), asked[i]);
    }
    // Throws away the commands of the loop so that the check below sees only the signed-out
    // frames.
    f.net.sent();
    f.app.token.reset();
    f.ctx.has_focus = false;
    f.frame();
    f.ctx.has_focus = true;
    f.frame();
    EXPECT_TRUE(f.sent().empty());
    // Focus is tracked while signed out too, so signing in later does not look like focus coming
    // back.
    EXPECT_TRUE(f.app.was_focused);
}

// Marking read depends on the open conversation, not on the token; the token only decides whether
// the unread counts are asked for as well, ahead of the mark.
TEST(Focus, ComingBackMarksTheOpenPrivateConversationReadSignedInOrNot) {
    for (bool signed_in : {true, false}) {
        SCOPED_TRACE(signed_in ? "signed in" : "signed out");
        Fixture f;
        if (signed_in) f.app.token = "t";
        f.app.view = View::pm_of("db-2");
        f.app.contacts = {unread_contact("db-2", 2), unread_contact("db-3", 1)};
        // The unfocused frame comes first so that the next one is a real return of focus.
        f.ctx.has_focus = false;
        f.frame();
        f.net.sent();
        f.ctx.has_focus = true;
        f.frame();
        auto want = signed_in ? std::vector<std::string>{"Rest:Unread", "Ws:MarkPrivateRead:db-2"}
                              : std::vector<std::string>{"Ws:MarkPrivateRead:db-2"};
        EXPECT_EQ(f.sent(), want);
        EXPECT_EQ(f.app.contact_mut("db-2").unread, 0u);
        EXPECT_EQ(f.app.contact_mut("db-3").unread, 1u) << "only the open conversation";
        // The title is worked out after the mark within the same frame, so it already leaves out
        // "db-2" and counts only "db-3".
        EXPECT_EQ(f.app.title_shown, "Tarnwick (1)");
        f.frame();
        EXPECT_TRUE(f.sent().empty()) << "nothing more while focus stays";
    }
}

// The steps share one Fixture, so each expected repaint depends on the step before. Dark keeps
// palette 0, Light switches to 1, a repeated Light changes nothing, Unknown falls back to 0, and a
// theme chosen by name ignores the system's Light.
TEST(SystemTheme, FollowedOnlyWhileTheThemeIsSystem) {
    struct Step {
        const char* theme;
        theme::SystemMode mode;
        std::uint8_t active;
        bool repaint;
    };
    const Step steps[] = {
        {"system", theme::SystemMode::Dark, 0, false},
        {"system", theme::SystemMode::Light, 1, true},
        {"system", theme::SystemMode::Light, 1, false},
        {"system", theme::SystemMode::Unknown, 0, true},
        {"midnight", theme::SystemMode::Light, 0, false},
    };
    Fixture f;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.theme << int(s.mode));
        f.app.theme = s.theme;
        f.ctx.mode = s.mode;
        f.frame();
        EXPECT_EQ(theme::ACTIVE, s.active);
        // Counts the exact word "repaint", so scheduled repaints are not mixed in.
        EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "repaint"), s.repaint ? 1 : 0);
    }
    theme::ACTIVE = 0;
}

// An indicator goes once its time is reached, not only when passed: "C" and "P", due exactly now,
// leave together with "A", which is 1 ms overdue. Three removals from two containers still ask for
// a single repaint.
TEST(Typers, ExpireByTheirTimeAndAskForARepaintOnlyWhenSomeWent) {
    Fixture f;
    auto now = f.ctx.instant;
    f.app.room_typers = {Typer{"a", "A", now - 1ms}, Typer{"b", "B", now + 1s}, Typer{"c", "C", now}};
    f.app.pm_typers = {{"p", Typer{"p", "P", now}}, {"q", Typer{"q", "Q", now + 2s}}};
    f.frame();
    ASSERT_EQ(f.app.room_typers.size(), 1u);
    EXPECT_EQ(f.app.room_typers[0].key, "b");
    EXPECT_EQ(f.app.pm_typers.size(), 1u);
    EXPECT_TRUE(f.app.pm_typers.contains("q"));
    EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "repaint"), 1);
    // Only 16 ms have passed, far from the one and two seconds left to "B" and "Q", so nothing
    // goes.
    f.frame();
    EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "repaint"), 0);
}

// The end time is counted on the context's clock in seconds, not on `instant`. With the first
// notice at time t it ends at t+4; the second, three seconds later, ends at t+7, so it gets its
// full time and does not inherit the old end.
TEST(Notice, LastsFourSecondsFromItsOwnStartAndReplacesTheLast) {
    Fixture f;
    f.app.notice(f.ctx, "first");
    EXPECT_DOUBLE_EQ(f.app.toast->until, f.ctx.clock + 4.0);
    EXPECT_FALSE(f.app.toast->error);
    f.ctx.clock += 3;
    f.app.notice(f.ctx, "second", true);
    EXPECT_EQ(f.app.toast->text, "second");
    EXPECT_DOUBLE_EQ(f.app.toast->until, f.ctx.clock + 4.0);
    EXPECT_TRUE(f.app.toast->error);
}

// The app reports 1 when active and 0 when minimized or hidden, and remembers the last value sent
// in `active_sent`. The offline frame must not fill that in, or the first report after connecting
// would be skipped as unchanged.
TEST(Activity, PresenceSentWhenConnectedAndOnlyWhenItChanges) {
    Fixture f;
    f.frame();
    EXPECT_TRUE(f.sent().empty());  // offline: nothing
    f.app.conn = ConnState::Connected;
    f.frame();
    EXPECT_EQ(f.sent(), std::vector<std::string>{"Ws:Presence:1"});
    f.frame();
    EXPECT_TRUE(f.sent().empty());
    f.ctx.is_minimized = true;
    f.frame();
    EXPECT_EQ(f.sent(), std::vector<std::string>{"Ws:Presence:0"});
    f.ctx.is_minimized = false;
    // Going from minimized to hidden swaps one inactive reason for another, so the reported value
    // stays 0.
    f.app.hidden = true;
    f.frame();
    EXPECT_TRUE(f.sent().empty());  // still not active
    f.app.active_sent.reset();      // after a reconnect it goes again
    f.frame();
    EXPECT_EQ(f.sent(), std::vector<std::string>{"Ws:Presence:0"});
}

// The half-second repaint keeps the call timer moving, so it belongs to phase 3 only: phase 2
// before it and phase 4 after it schedule none, even in quiet frames.
TEST(CallEvents, PhasesFollowTheEngineAndTheTimerRepaintsOnlyWhileConnectedAndQuiet) {
    Fixture f;
    PlayedCall call;
    call.start(f.app, true, 2);
    f.frame();
    EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "repaint-after:500"), 0);

    call.engine.send(connected());
    f.frame();
    EXPECT_EQ(f.app.call->phase, 3);
    const auto first = f.app.call->started;
    ASSERT_TRUE(first);
    // The frame with an event schedules nothing; the quiet one after does.
    EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "repaint-after:500"), 0);
    f.frame();
    EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "repaint-after:500"), 1);

    call.engine.send(unstable());
    f.frame();
    EXPECT_EQ(f.app.call->phase, 4);
    f.frame();
    EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "repaint-after:500"), 0);
    call.engine.send(connected());
    f.frame();
    EXPECT_EQ(f.app.call->phase, 3);
    // The start time must survive the unstable spell, or the shown duration would jump back to
    // zero after each short loss.
    EXPECT_EQ(f.app.call->started, first);  // set once
    EXPECT_EQ(call.hangups(), 0);
    EXPECT_TRUE(f.sent().empty());
}

// Only phase 3 can turn into 4. A call that has not connected yet must not, since phase 4 would
// make a later failure read as a dropped call.
TEST(CallEvents, UnstableOutsideAConnectedCallChangesNothing) {
    Fixture f;
    PlayedCall call;
    call.start(f.app, false, 1);
    call.engine.send(unstable());
    f.frame();
    EXPECT_EQ(f.app.call->phase, 1);
}

// The phase decides the words. From 3 or 4 the call had connected, so it dropped; from 0 to 2 it
// could not connect, even when the reason is the same "connection lost". An audio reason names the
// microphone instead and is quoted in full. Only the incoming call in phase 1 is rejected; the
// other cases hang up.
TEST(CallEvents, AnEndedEngineTellsTheServiceDropsTheCallAndSaysWhy) {
    struct Case {
        bool outgoing;
        std::uint8_t phase;
        std::vector<std::string> reasons;  // one batch
        std::string sent;
        std::string notice;
    };
    const Case cases[] = {
        {false, 1, {"ice failed"}, "Ws:CallReject:c-1-0", "The call could not connect."},
        {true, 0, {"ice failed"}, "Ws:CallHangup:c-1-0", "The call could not connect."},
        // A call that had connected was lost: it dropped.
        {false, 3, {"peer gone"}, "Ws:CallHangup:c-1-0", "The call dropped."},
        {true, 4, {"connection lost"}, "Ws:CallHangup:c-1-0", "The call dropped."},
        {false, 2, {"connection lost"}, "Ws:CallHangup:c-1-0", "The call could not connect."},
        {true, 3, {"audio: no input device"}, "Ws:CallHangup:c-1-0",
         "The call could not use the microphone (audio: no input device)."},
        // The last reason of a batch is the one told.
        {true, 3, {"audio: busy", "peer gone"}, "Ws:CallHangup:c-1-0", "The call dropped."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice + " " + c.sent);
        Fixture f;
        PlayedCall call;
        call.start(f.app, c.outgoing, c.phase);
        // All reasons are queued before the one frame, so a batch of two must still give a single
        // hangup and a single message to the service.
        for (const auto& r : c.reasons) call.engine.send(ended(r));
        f.frame();
        EXPECT_FALSE(f.app.call);
        // The app has dropped the call by now, but the receiver lives in `call`, so the Hangup its
        // handle sent can still be counted.
        EXPECT_EQ(call.hangups(), 1);
        EXPECT_EQ(f.sent(), std::vector<std::string>{c.sent});
        ASSERT_TRUE(f.app.toast);
        EXPECT_EQ(f.app.toast->text, c.notice);
        EXPECT_TRUE(f.app.toast->error);
    }
}

// With no handle there is no channel to read. That must not be taken for an ended engine, which
// would drop the call, and phase 3 alone must not start the timer repaint.
TEST(CallEvents, ACallWhoseEngineHasNotStartedIsLeftAlone) {
    Fixture f;
    CallState c;
    c.phase = 3;
    f.app.call = std::move(c);
    f.frame();
    EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "repaint-after:500"), 0);
    EXPECT_TRUE(f.app.call);
}

}  // namespace
}  // namespace tarnwick::app
