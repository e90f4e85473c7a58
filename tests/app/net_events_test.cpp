// Network events applied to the state: the sign-in sequence and its settings,
// connection state and reconnection, answers matched to what is on screen,
// and the notices and form outcomes of the other events.
#include <gtest/gtest.h>

#include "config/config.hpp"
#include "support/app_harness.hpp"
#include "theme/theme.hpp"

namespace tarnwick::app {
namespace {

using test::AppHarness;
using E = net::NetEvent;

// Without a theme the user carries none, which is different from naming one; the sign-in test
// passes one to see it adopted.
protocol::UserInfo user(std::int32_t id, std::string name, std::optional<std::string> theme = std::nullopt) {
    protocol::UserInfo u;
    u.id = id;
    u.name = std::move(name);
    u.theme = std::move(theme);
    return u;
}

// A line from db-2 that is not mine, for tests that care about the id or the number of lines.
Msg line(std::string id) { return Msg::now(std::move(id), "db-2", "Bo", "", "hi", {}, std::nullopt, false); }

// Id and a readable time are enough here; the tests look at whether an entry was taken, not at its
// contents.
protocol::ChatEntry entry(std::string id) {
    protocol::ChatEntry e;
    e.id = std::move(id);
    e.ts = "2026-12-20T09:00:00Z";
    return e;
}

// The name typed at sign-in is saved without its surrounding blanks, and a field of blanks is
// saved as empty. A server address in the answer replaces the saved one; an empty one leaves it as
// it was.
TEST(NetEvents, SignInSavesTheSettingsAdoptsTheThemeAndAsksForTheLists) {
    struct Case {
        const char* what;
        std::string login_name;
        std::string base;
        std::string want_email, want_base;
    } cases[] = {
        {"moved server", "  ann@example.test ", "http://moved", "ann@example.test", "http://moved"},
        {"blank field, no server named", "   ", "", "", "http://svc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h;
        // Both the shown theme and the saved one start as "system", so a "paper" found later can
        // have come from the account alone.
        h.app.theme = h.app.config.theme = "system";
        h.app.login_name = c.login_name;
        // All three flags and the half-filled sign-up form are set beforehand, so that the checks
        // below see them cleared by the event rather than never set.
        h.app.auth_busy = h.app.restoring = h.app.signup_mode = true;
        h.app.signup.name = "half typed";
        h.app.signup_error = "Enter your name.";
        h.apply(E{E::LoggedIn{"tok-1", user(7, "Ann", "paper"), c.base}});

        EXPECT_FALSE(h.app.auth_busy || h.app.restoring || h.app.signup_mode);
        EXPECT_EQ(h.app.signup, net::SignupForm{});
        EXPECT_FALSE(h.app.signup_error);
        EXPECT_EQ(h.app.token, "tok-1");
        // The user's number 7 becomes the id "db-7", the form in which senders and partners are
        // named.
        EXPECT_EQ(h.app.my_id, "db-7");
        EXPECT_EQ(h.app.theme, "paper");
        // The settings are read back from the file, which proves they were written and not just
        // changed in memory.
        auto on_disk = config::load_from(*config::config_path());
        EXPECT_EQ(on_disk.last_email, c.want_email);
        EXPECT_EQ(on_disk.base_url, c.want_base);
        EXPECT_EQ(on_disk.theme, "paper");
        EXPECT_EQ(h.sent(), (std::vector<std::string>{"Connect:Ann", "Rest:Rooms", "Rest:Contacts"}));
        // Token writes go through a writer of their own; flushing it first makes sure the keychain
        // has received the call before it is looked at.
        h.app.token_writer().flush();
        EXPECT_EQ(h.keychain.calls(), std::vector<std::string>{"write:tok-1"});
    }
}

// No token is in use here, just a stored one being resumed. Its failure removes the stored token
// and ends the busy state without a toast.
TEST(NetEvents, ExpiredSessionDeletesTheStoredTokenQuietly) {
    AppHarness h;
    h.app.auth_busy = h.app.restoring = true;
    h.apply(E{E::SessionExpired{}});
    h.app.token_writer().flush();
    EXPECT_EQ(h.keychain.calls(), std::vector<std::string>{"remove"});
    EXPECT_FALSE(h.app.auth_busy || h.app.restoring);
    EXPECT_FALSE(h.app.token);
    EXPECT_FALSE(h.app.toast);
}

// A session in use that the service forgot ends: signed out, with a word on
// the sign-in card; a stored one that fails to resume says nothing (above).
TEST(NetEvents, ASessionInUseThatExpiresSignsOutWithANotice) {
    AppHarness h(test::SignedIn::ada);
    // The token held in memory is what makes this a session in use, in contrast to the test
    // before.
    h.app.token = "t";
    h.app.view = View::room_of(3);
    h.apply(E{E::SessionExpired{}});
    EXPECT_FALSE(h.app.token);
    EXPECT_EQ(h.app.view, View::home());
    // value_or turns an absent notice into a plain mismatch instead of a read of an empty
    // optional.
    EXPECT_EQ(h.app.auth_error.value_or("-"), "Your session has expired. Please sign in again.");
    EXPECT_EQ(h.sent(), std::vector<std::string>{"Logout"});
}

// Refused as no administrator: the profile is read again, and the panel
// closes with its lists only once it shows the role gone.
TEST(NetEvents, AnAdministrativeRefusalRereadsTheRoleAndClosesThePanelWhenItIsGone) {
    // The same refusal is played through twice, once with the role lost and once with it kept,
    // since the refusal alone does not settle which it is.
    for (const char* role : {"user", "admin"}) {
        SCOPED_TRACE(role);
        AppHarness h(test::SignedIn::ada);
        h.app.admin_open = true;
        // The lists need an entry each; otherwise the check that they were emptied would pass
        // without anything having been cleared.
        h.app.admin_rooms.push_back(nlohmann::json{{"id", 1}});
        h.app.admin_users.push_back(nlohmann::json{{"id", 2}});
        h.apply(E{E::AdminRefused{"Failed to load: Administrators only."}});
        // The refusal itself asks for Ada's own profile, number 1, and shows its text. The panel
        // is decided on when the answer arrives.
        EXPECT_EQ(h.sent(), std::vector<std::string>{"Rest:UserProfile:1"});
        ASSERT_TRUE(h.app.toast);
        EXPECT_EQ(h.app.toast->text, "Failed to load: Administrators only.");
        // The answer carries the id of the signed-in user, so it updates the own role as well.
        protocol::MemberInfo me;
        me.id = 1;
        me.name = "Ada";
        me.role = role;
        h.apply(E{E::UserProfile{me}});
        const bool still = std::string(role) == "admin";
        EXPECT_EQ(h.app.me->role, role);
        EXPECT_EQ(h.app.admin_open, still);
        EXPECT_EQ(h.app.admin_rooms.empty(), !still);
        EXPECT_EQ(h.app.admin_users.empty(), !still);
    }
}

TEST(NetEvents, ReconnectedIsShownOnlyAfterFailedAttempts) {
    AppHarness h;
    h.apply(E{E::Connecting{}});
    EXPECT_EQ(h.app.conn, ConnState::Connecting);
    h.apply(E{E::Connected{}});
    EXPECT_FALSE(h.app.toast) << "the first connection is no reconnection";
    EXPECT_EQ(h.app.connected_at, h.ctx.instant);

    // Three events are handled in one step. Each of the two disconnections counts as a failed
    // attempt and the Connecting between them does not, which gives 2; the error shown is that of
    // the last one.
    h.push(E{E::Disconnected{"gone"}});
    h.push(E{E::Connecting{}});
    h.push(E{E::Disconnected{"refused"}});
    h.step();
    EXPECT_EQ(h.app.conn, ConnState::Disconnected);
    EXPECT_EQ(h.app.conn_error, "refused");
    EXPECT_EQ(h.app.reconnects, 2u);

    h.apply(E{E::Connected{}});
    EXPECT_EQ(h.toast(), "Reconnected!");
    EXPECT_EQ(h.app.reconnects, 0u);
    EXPECT_FALSE(h.app.conn_error);
    // The old toast is removed, so that one found after the next Connected could have come from
    // that event alone. The count is back at 0, and no toast is expected.
    h.app.toast.reset();
    h.apply(E{E::Connected{}});
    EXPECT_FALSE(h.app.toast);
}

// The new connection knows nothing of the old one's room, so the room is joined again, while what
// the user has on screen or has half typed is left alone.
TEST(NetEvents, ReconnectingInARoomKeepsTheMessagesAndTheComposer) {
    AppHarness h;
    h.app.view = View::room_of(3);
    for (int i = 0; i < 40; ++i) h.app.room_msgs.push_back(line("m" + std::to_string(i)));
    h.app.room_more = true;
    h.app.composer_text = "half a thought";
    h.app.editing = std::pair{std::string("m3"), std::string("fixed")};
    h.app.attachments.push_back(Attachment{});
    // A conversation opened over the old connection. The set must end up empty, or db-9 would
    // still count as open although nothing has been asked for on the new connection.
    h.app.pm_open = {"db-9"};
    h.app.active_sent = true;
    h.apply(E{E::Connected{}});

    EXPECT_EQ(h.app.room_msgs.size(), 40u);
    EXPECT_TRUE(h.app.room_more);
    // The list must not jump to its end, as the user may be reading further up.
    EXPECT_FALSE(h.app.stick_bottom);
    EXPECT_EQ(h.app.open_after_join, View::room_of(3));
    EXPECT_EQ(h.app.composer_text, "half a thought");
    EXPECT_EQ(h.app.editing->second, "fixed");
    EXPECT_EQ(h.app.attachments.size(), 1u);
    EXPECT_TRUE(h.app.pm_open.empty());
    EXPECT_FALSE(h.app.active_sent);
    auto sent = h.sent();
    EXPECT_EQ(sent.front(), "Rest:Unread");
    // The unread marks are asked for first; for the join, being sent at all is enough, and its
    // place among the other requests is left open.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "Ws:JoinRoom:3"), sent.end());
}

TEST(NetEvents, ReconnectingReasksTheOpenConversationAndResumesTheCall) {
    struct Case {
        const char* what;
        View view;
        // Empty for no call. The type cannot be copied, so the loop below builds the state's call
        // from these fields one by one.
        std::optional<CallState> call;
        std::vector<std::string> sent;
    } cases[] = {
        {"private conversation", View::pm_of("db-4"), std::nullopt, {"Rest:Unread", "Ws:GetPrivateHistory:db-4"}},
        // The service may have forgotten it meanwhile: it is asked about too.
        {"incoming call still ringing", View::home(), CallState{.call_id = "c-1", .outgoing = false, .phase = 1},
         {"Ws:CallResume:c-1", "Rest:Unread"}},
        {"outgoing call", View::home(), CallState{.call_id = "c-2", .outgoing = true, .phase = 0},
         {"Ws:CallResume:c-2", "Rest:Unread"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h;
        h.app.view = c.view;
        if (c.call) {  // the state's call holds a move-only engine handle
            CallState call;
            call.call_id = c.call->call_id;
            call.outgoing = c.call->outgoing;
            call.phase = c.call->phase;
            h.app.call = std::move(call);
        }
        h.app.pm_msgs["db-4"].push_back(line("p1"));
        h.apply(E{E::Connected{}});
        // The whole sequence is compared, so order counts: a call is resumed before the unread
        // marks are asked for, and an open conversation's history is requested after them.
        EXPECT_EQ(h.sent(), c.sent);
        if (c.view.is_pm()) {
            EXPECT_EQ(h.app.open_after_join, c.view);
            // The reconnection empties this set, so finding db-4 in it shows that the conversation
            // was opened afresh.
            EXPECT_TRUE(h.app.pm_open.count("db-4"));
        }
    }
}

// Answers that no longer fit the screen, or belong to an earlier query than
// the one last sent, leave the state as it was.
TEST(NetEvents, AnswersAreKeptOnlyForWhatIsStillOnScreen) {
    // setup puts the screen into a state, event is the answer that arrives, and taken looks for
    // its trace. With want false that trace must be absent.
    struct Case {
        const char* what;
        std::function<void(App&)> setup;
        E event;
        std::function<bool(const App&)> taken;
        bool want;
    };
    protocol::UserSearchHit hit{.id = 5, .name = "Ann"};
    // For the people and invite searches the answer must fit both the text in the field and the
    // query last sent. The field is compared after trimming, and for people without leading
    // at-signs, so "  @@ann " fits "ann". With "ann" in the field but "annie" sent last, the
    // answer for "ann" is dropped. The name checks follow the same rule.
    std::vector<Case> cases = {
        {"members of the joined room on the home screen",
         [](App& a) { a.joined_room = 2; }, E{E::RoomMembers{2, {protocol::MemberInfo{.id = 1}}}},
         [](const App& a) { return !a.members.empty(); }, true},
        {"members of another room", [](App& a) { a.view = View::room_of(1); },
         E{E::RoomMembers{2, {protocol::MemberInfo{.id = 1}}}}, [](const App& a) { return !a.members.empty(); }, false},
        {"files of the open room", [](App& a) { a.view = View::room_of(2); },
         E{E::RoomFiles{2, {protocol::RoomFile{.id = 1}}}}, [](const App& a) { return !a.room_files.empty(); }, true},
        {"pins of a closed room", [](App&) {}, E{E::RoomPins{2, {entry("x")}}},
         [](const App& a) { return !a.pinned.empty(); }, false},
        {"history hits of the last query", [](App& a) { a.view = View::room_of(2), a.history_sent = "plan"; },
         E{E::HistorySearch{2, "plan", {entry("h")}}}, [](const App& a) { return a.history_done == "plan"; }, true},
        {"history hits of an earlier query", [](App& a) { a.view = View::room_of(2), a.history_sent = "plans"; },
         E{E::HistorySearch{2, "plan", {entry("h")}}}, [](const App& a) { return !a.history_hits.empty(); }, false},
        {"people search with blanks and at-signs in the field",
         [](App& a) { a.find_query = "  @@ann ", a.find_sent = "ann"; }, E{E::ContactSearch{"ann", {hit}}},
         [](const App& a) { return !a.find_hits.empty(); }, true},
        {"people search for a name no longer typed", [](App& a) { a.find_query = "anna", a.find_sent = "anna"; },
         E{E::ContactSearch{"ann", {hit}}}, [](const App& a) { return !a.find_hits.empty(); }, false},
        {"invite search trimmed", [](App& a) { a.invite_query = " ann ", a.invite_sent = "ann"; },
         E{E::InviteSearch{"ann", {hit}}}, [](const App& a) { return !a.invite_hits.empty(); }, true},
        {"invite search answered after a newer one went out",
         [](App& a) { a.invite_query = "ann", a.invite_sent = "annie"; }, E{E::InviteSearch{"ann", {hit}}},
         [](const App& a) { return !a.invite_hits.empty(); }, false},
        {"room search of the last query", [](App& a) { a.room_sent = "gen"; },
         E{E::RoomSearch{"gen", {protocol::RoomInfo{.id = 1}}}}, [](const App& a) { return !a.room_hits.second.empty(); },
         true},
        {"room search of an earlier query", [](App& a) { a.room_sent = "gene"; },
         E{E::RoomSearch{"gen", {protocol::RoomInfo{.id = 1}}}}, [](const App& a) { return !a.room_hits.second.empty(); },
         false},
        {"name check of the sign-up field", [](App& a) { a.signup_mode = true, a.signup.username = " @@ann_b ", a.signup_checked = "ann_b"; },
         E{E::UsernameAvailability{"ann_b", false, std::nullopt}},
         [](const App& a) { return a.signup_status == std::pair{std::string("Already taken"), false}; }, true},
        {"name check answered after the name changed", [](App& a) { a.pick_name = "ann_b", a.pick_checked = "ann_b"; },
         E{E::UsernameAvailability{"ann_bo", true, std::nullopt}}, [](const App& a) { return a.pick_status.has_value(); },
         false},
        {"name check of an earlier ask typed back before its answer",
         [](App& a) { a.pick_name = "ann", a.pick_checked = "anne"; }, E{E::UsernameAvailability{"ann", true, std::nullopt}},
         [](const App& a) { return a.pick_status.has_value(); }, false},
        {"reset outcome with the card open", [](App& a) { a.reset_form = ResetForm{}; },
         E{E::PasswordReset{std::string("No such account")}},
         [](const App& a) { return a.reset_form->outcome == std::optional<std::string>("No such account"); }, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new application for every case, so that nothing taken by one can pass for the result
        // of the next.
        AppHarness h;
        c.setup(h.app);
        // The event is moved out of the case, which is why the loop does not take its cases as
        // const.
        h.apply(std::move(c.event));
        EXPECT_EQ(c.taken(h.app), c.want);
    }
}

// When the person has joined, the members of room 4 are loaded again, since the list has grown;
// otherwise nothing is requested. Whether an email went out changes the text alone, and a missing
// email is not shown as an error.
TEST(NetEvents, InvitationNoticesByOutcome) {
    struct Case {
        bool joined, emailed;
        std::string text;
        bool error;
        std::vector<std::string> sent;
    } cases[] = {
        {true, true, "@ann is in this room, and has been emailed.", false, {"Rest:RoomMembers:4"}},
        {true, false, "@ann is in this room now. No email went out — tell them yourself.", false, {"Rest:RoomMembers:4"}},
        {false, true, "Invitation emailed to @ann.", false, {}},
        {false, false, "@ann can join now, but no email went out — send them the link yourself.", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AppHarness h;
        h.apply(E{E::InviteSent{"@ann", 4, c.joined, c.emailed}});
        EXPECT_EQ(h.toast(), c.text);
        EXPECT_EQ(h.toast_error(), c.error);
        EXPECT_EQ(h.sent(), c.sent);
    }
}

// One answer serves two places with different rules for an absent photo: the card keeps the one it
// has, while the partner entry loses its old one.
TEST(NetEvents, ProfileAnswerFillsItsOwnCardAndThePartnerEntry) {
    AppHarness h;
    h.app.card = ProfileCard{.user_id = "db-5", .name = "hint", .photo = "http://p/card.png"};
    // Both partners share one time, so the name decides their order. db-5 starts second and must
    // come first once "Loading..." has become "Ann".
    h.app.contacts = {Contact{.peer_id = "db-1", .name = "Zed", .last_ts = "2026-12-20T10:00:00Z"},
                      Contact{.peer_id = "db-5", .name = "Loading...", .photo = "http://p/old.png",
                              .last_ts = "2026-12-20T10:00:00Z"}};
    protocol::MemberInfo m{.id = 5, .name = "Ann", .role = "admin", .can_message = false};
    h.apply(E{E::UserProfile{m}});
    EXPECT_EQ(h.app.card->name, "Ann");
    EXPECT_EQ(h.app.card->role, "admin");
    EXPECT_EQ(h.app.card->photo, "http://p/card.png") << "an answer without photo leaves the card's";
    EXPECT_EQ(h.app.card->can_message, false);
    ASSERT_EQ(h.app.contacts.front().peer_id, "db-5") << "sorted again by name";
    EXPECT_EQ(h.app.contacts.front().subtitle, "admin");
    EXPECT_FALSE(h.app.contacts.front().photo);

    // The answer for a card that was replaced lands only on the partner entry.
    h.app.card = ProfileCard{.user_id = "db-1", .name = "Zed"};
    // The answer is for number 5 while the card shows db-1, so the card keeps "Zed" and the
    // partner entry alone takes the new name.
    h.apply(E{E::UserProfile{protocol::MemberInfo{.id = 5, .name = "Annie"}}});
    EXPECT_EQ(h.app.card->name, "Zed");
    EXPECT_EQ(h.app.contacts.front().name, "Annie");
}

// An empty toast text in a case means that no notice is expected. The two checks at the end of the
// loop hold for successes and failures alike: nothing counts as uploading afterwards and no
// caption is left over.
TEST(NetEvents, FailuresAndNoticesOfTheOtherEvents) {
    struct Case {
        const char* what;
        std::function<void(App&)> setup;
        E event;
        std::string toast;
        bool error;
        std::vector<std::string> sent;
    };
    // After a failed task change the lists are loaded again for the room named in the event, or
    // else the open room; with neither, nothing is requested. A bare HTTP status or an empty text
    // gives way to a general sentence, while the service's own words are shown as they are. An
    // administrative change reloads lists just while the panel is open.
    std::vector<Case> cases = {
        {"task failure with a bare status", [](App& a) { a.view = View::room_of(6); },
         E{E::TaskFailed{"HTTP 500 Internal Server Error", std::nullopt}}, "Couldn’t save. Try again.", true,
         {"Rest:TaskLists:6"}},
        {"task failure with the service's text", [](App&) {}, E{E::TaskFailed{"List is full", 2}}, "List is full", true,
         {"Rest:TaskLists:2"}},
        {"task failure without text nor room", [](App&) {}, E{E::TaskFailed{"", std::nullopt}},
         "Couldn’t save. Try again.", true, {}},
        {"one file sent", [](App& a) { a.uploads = 1; }, E{E::Uploaded{}}, "Sent.", false, {}},
        {"three files sent", [](App& a) { a.uploads = 3; }, E{E::Uploaded{}}, "Sent 3 files.", false, {}},
        {"nothing was uploading", [](App&) {}, E{E::Uploaded{}}, "", false, {}},
        {"admin done with the panel closed", [](App&) {}, E{E::AdminDone{"Removed.", "users"}}, "Removed.", false, {}},
        {"admin done with the panel open", [](App& a) { a.admin_open = true; },
         E{E::AdminDone{"Removed.", "active-users"}}, "Removed.", false,
         {"Rest:AdminList:active-users", "Rest:AdminList:rooms"}},
        {"upload failure", [](App& a) { a.uploads = 2, a.upload_caption = std::tuple{std::string("db-2"), std::string("x"), std::nullopt}; },
         E{E::UploadFailed{"Upload failed"}}, "Upload failed", true, {}},
        {"error", [](App&) {}, E{E::Error{"Search failed"}}, "Search failed", true, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h;
        c.setup(h.app);
        h.apply(std::move(c.event));
        EXPECT_EQ(h.toast(), c.toast);
        EXPECT_EQ(h.toast_error(), c.error);
        EXPECT_EQ(h.sent(), c.sent);
        // The upload cases start at 1, 2 and 3, so reaching 0 means the whole batch is closed, not
        // one file counted off.
        EXPECT_EQ(h.app.uploads, 0u);
        EXPECT_FALSE(h.app.upload_caption);
    }
}

// The caption kept since the upload began names the partner and the text. Once the files have
// arrived, a message of one's own is added from it, without waiting for the service to send it
// back.
TEST(NetEvents, UploadOfAPrivateMessageAddsItsLocalCopy) {
    AppHarness h;
    h.app.my_id = "db-7";
    h.app.me = user(7, "Ann");
    h.app.uploads = 2;
    h.app.upload_caption = std::tuple{std::string("db-2"), std::string("see these"), std::nullopt};
    // db-2 starts behind a partner with a later time, so finding it in front shows that the new
    // message moved its entry and the list was sorted again.
    h.app.contacts = {Contact{.peer_id = "db-9", .name = "Zed", .last_ts = "2026-12-20T10:00:00Z"},
                      Contact{.peer_id = "db-2", .name = "Bo", .last_ts = "2026-01-01T00:00:00Z"}};
    h.apply(E{E::Uploaded{{protocol::FileRef{.id = 1, .filename = "a.png"}, protocol::FileRef{.id = 2}}}});
    // Asserted, because front() on the next line needs a message to be there.
    ASSERT_EQ(h.app.pm_msgs["db-2"].size(), 1u);
    const Msg& m = h.app.pm_msgs["db-2"].front();
    EXPECT_TRUE(m.mine);
    EXPECT_EQ(m.sender_name, "Ann");
    EXPECT_EQ(m.files.size(), 2u);
    // The middle of a local id is left open; the prefix "d-" and the ending "-1" are what is
    // checked.
    EXPECT_TRUE(m.id.rfind("d-", 0) == 0 && m.id.ends_with("-1")) << m.id;
    EXPECT_EQ(h.app.contacts.front().peer_id, "db-2") << "now the latest";
    EXPECT_EQ(h.app.contacts.front().preview, "see these");
    EXPECT_TRUE(h.app.jump_bottom);
    EXPECT_EQ(h.toast(), "Sent 2 files.");
}

TEST(NetEvents, UnreadMarksNeverMarkTheJoinedRoom) {
    AppHarness h;
    h.app.joined_room = 2;
    h.app.rooms = {protocol::RoomInfo{.id = 1}, protocol::RoomInfo{.id = 2}, protocol::RoomInfo{.id = 3, .unread = true}};
    h.app.contacts = {Contact{.peer_id = "db-1", .unread = 4}, Contact{.peer_id = "db-2", .unread = 2}};
    // The answer replaces the old marks. Room 1 is listed and gets marked, room 2 is listed but
    // joined and stays unmarked, and room 3 is not listed and loses its mark. Likewise db-1 is not
    // listed and drops from 4 to 0, while the listed db-2 keeps its count of 2.
    h.apply(E{E::Unread{3, {1, 2}, {"db-2"}, 1}});
    EXPECT_TRUE(h.app.rooms[0].unread);
    EXPECT_FALSE(h.app.rooms[1].unread);
    EXPECT_FALSE(h.app.rooms[2].unread);
    EXPECT_EQ(h.app.contacts[0].unread, 0u);
    EXPECT_EQ(h.app.contacts[1].unread, 2u);
}

// An email of blanks in the answer keeps the known address; another is trimmed and lower-cased
// before it is taken.
TEST(NetEvents, ProfileFormOutcomes) {
    struct Case {
        std::string email;
        std::string want_email;
    } cases[] = {{"  ", "old@example.test"}, {"  Ann@Example.TEST ", "ann@example.test"}};
    for (const auto& c : cases) {
        AppHarness h;
        h.app.me = user(7, "Ann");
        h.app.me->email = "old@example.test";
        h.app.profile_form.saving = true;
        // The answer names "Ann B", but the form must keep what is typed in it. The user name is
        // different: the form takes it from the answer.
        h.app.profile_form.name = "typed";
        h.apply(E{E::ProfileSaved{"Ann B", c.email, "annb"}});
        EXPECT_EQ(h.app.me->email, c.want_email);
        EXPECT_EQ(h.app.me->username, "annb");
        EXPECT_EQ(h.app.profile_form.username, "annb");
        EXPECT_EQ(h.app.profile_form.name, "typed");
        EXPECT_EQ(h.app.profile_form.status, "Profile saved!");
        EXPECT_TRUE(h.app.profile_form.status_ok);
        EXPECT_FALSE(h.app.profile_form.saving);
    }
    AppHarness h;
    // Saving and uploading a photo share one failure event, so both flags are raised to see both
    // cleared; otherwise the form would stay busy.
    h.app.profile_form.saving = h.app.profile_form.uploading = true;
    h.apply(E{E::ProfileFailed{"Too large"}});
    EXPECT_FALSE(h.app.profile_form.saving || h.app.profile_form.uploading || h.app.profile_form.status_ok);
    EXPECT_EQ(h.app.profile_form.status, "Too large");
}

// Ends in the same state as signing out, and the secret typed to confirm the deletion must not
// stay in the form.
TEST(NetEvents, DeletedAccountSignsOut) {
    AppHarness h;
    h.app.token = "tok";
    h.app.me = user(7, "Ann");
    h.app.settings_open = true;
    h.app.profile_form.deleting = true;
    h.app.profile_form.delete_secret = "pw";
    h.apply(E{E::AccountRemoved{}});
    EXPECT_FALSE(h.app.token || h.app.me || h.app.settings_open);
    EXPECT_FALSE(h.app.profile_form.deleting);
    EXPECT_EQ(h.app.profile_form.delete_secret, "");
    EXPECT_EQ(h.toast(), "Your account was deleted.");
    EXPECT_EQ(h.sent(), std::vector<std::string>{"Logout"});
}

TEST(NetEvents, ListsAndCatalogues) {
    AppHarness h;
    // Room 3 has no activity and is placed by its creation in March, ahead of the two from
    // February. Those tie on time, so Alpha goes before beta: 3, 2, 1.
    h.apply(E{E::Rooms{{protocol::RoomInfo{.id = 1, .name = "beta", .last_activity = "2025-02-01T10:00:00+00:00"},
                        protocol::RoomInfo{.id = 2, .name = "Alpha", .last_activity = "2025-02-01T10:00:00+00:00"},
                        protocol::RoomInfo{.id = 3, .created_at = "2025-03-01T00:00:00+00:00"}}}});
    std::vector<std::int32_t> order;
    for (const auto& r : h.app.rooms) order.push_back(r.id);
    EXPECT_EQ(order, (std::vector<std::int32_t>{3, 2, 1}));

    // An empty answer still has to leave something to connect with: one entry is filled in, and
    // its first address is a STUN server.
    h.apply(E{E::IceServers{}});
    ASSERT_TRUE(h.app.ice_cache);
    ASSERT_EQ(h.app.ice_cache->first.size(), 1u);
    EXPECT_TRUE(h.app.ice_cache->first[0].urls.at(0).starts_with("stun:"));

    // The list called "sessions" ends up in admin_active, so the name in the event and the field
    // it fills differ.
    h.apply(E{E::AdminList{"sessions", {nlohmann::json{{"id", 1}}}}});
    EXPECT_EQ(h.app.admin_active.size(), 1u);

    // Partners the service refused become reachable once the contact is accepted.
    h.app.no_dm = {"db-4", "db-5", "guest-1"};
    // Number 4 stands for the partner "db-4" in the set above. The pending contact, number 5, is
    // in that set too but must not be asked for.
    protocol::ContactRow accepted{.id = 1, .user_id = 4, .status = "accepted"};
    protocol::ContactRow pending{.id = 2, .user_id = 5, .status = "pending"};
    // Takes out what the earlier events sent, so that the check below sees just the requests
    // caused by the contacts.
    h.sent();
    h.apply(E{E::Contacts{{accepted, pending}}});
    EXPECT_EQ(h.app.contact_rows.size(), 2u);
    EXPECT_EQ(h.sent(), std::vector<std::string>{"Ws:GetPrivateHistory:db-4"});
    EXPECT_EQ(h.app.pm_open, std::unordered_set<std::string>{"db-4"});
    // Asking again does not yet lift the refusal: db-4 stays in the set along with the other two.
    EXPECT_EQ(h.app.no_dm.size(), 3u);
}

TEST(NetEvents, ChosenUserName) {
    AppHarness h;
    h.app.me = user(7, "Ann");
    h.app.pick_name = "ann_b";
    // With pick_terms set, the accepted terms are sent once the name has been granted, ahead of
    // the request for the contacts.
    h.app.pick_busy = h.app.pick_terms = true;
    h.apply(E{E::UsernameChanged{"ann_b"}});
    EXPECT_EQ(h.app.me->username, "ann_b");
    EXPECT_FALSE(h.app.pick_busy || h.app.pick_status);
    EXPECT_EQ(h.app.pick_name, "");
    EXPECT_EQ(h.sent(), (std::vector<std::string>{"Rest:AcceptTerms", "Rest:Contacts"}));
    // Raised again, as the success before has cleared it; the failure must clear it too, or the
    // form would stay locked.
    h.app.pick_busy = true;
    h.apply(E{E::UsernameChangeFailed{"That username is taken."}});
    EXPECT_FALSE(h.app.pick_busy);
    // The false in the pair marks the text as a refusal.
    EXPECT_EQ(h.app.pick_status, (std::pair{std::string("That username is taken."), false}));
}

}  // namespace
}  // namespace tarnwick::app
