// The search fields' actions with their pauses, the settings form, the photo
// picker, the administrators' confirmations and the message action bar.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "platform/dialogs.hpp"
#include "support/fake_dialogs.hpp"

namespace tarnwick::app {
namespace {

using Strings = std::vector<std::string>;

// The harness is a base class here, so a test body names app and sent() directly. Reading sent()
// also empties the record, so each check covers only what went out since the check before it.
struct Searches : ::testing::Test, test::AppHarness {};

protocol::RoomInfo room(std::int32_t id, std::string name) {
    protocol::RoomInfo r;
    r.id = id;
    r.name = std::move(name);
    return r;
}

TEST_F(Searches, RoomSearchWaitsForAPauseAndSendsOneRequestPerQuery) {
    // Keys typed 0.1 s apart: nothing goes out until 0.22 s pass unchanged.
    double t = 10.0;
    // The time is an argument, so the pause is tested without waiting. Each text is seen twice,
    // 0.1 s apart, and the next one replaces it before the pause is over.
    for (const char* text : {"g", "ga", "gar", "gard"}) {
        app.room_query = text;
        EXPECT_FALSE(app.room_search(t));
        t += 0.1;
        EXPECT_FALSE(app.room_search(t));
    }
    EXPECT_TRUE(sent().empty());
    // The text "gard" was first seen at 10.3 and t is now 10.4. This call comes 0.2 s after the
    // change and the next one 0.23 s after it, one on either side of the pause. The calls in
    // between must not start the pause anew.
    app.room_search(t + 0.1);
    EXPECT_TRUE(sent().empty());
    app.room_search(t + 0.13);
    EXPECT_EQ(sent(), Strings{"Rest:RoomSearch:gard"});
    // No answer has arrived, yet the same query is not sent again however long it stands in the
    // field.
    for (double later : {1.0, 2.0, 30.0}) app.room_search(t + later);
    EXPECT_TRUE(sent().empty());
    // Blanks around the query make no new query.
    app.room_query = "  gard ";
    app.room_search(t + 40);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Searches, OneCharacterRoomQueryNeverSearches) {
    // In UTF-8 this letter takes two bytes, so the minimum length has to count characters, after
    // the blanks are trimmed. The later calls are well past the pause, so it is the length that
    // keeps the search back.
    app.room_query = " é ";
    for (double t : {0.0, 1.0, 5.0}) EXPECT_FALSE(app.room_search(t));
    EXPECT_TRUE(sent().empty());
}

TEST_F(Searches, RoomHitsShowTheListsEntryWithTheHitsPasswordFlag) {
    auto listed = room(2, "Garden");
    listed.is_member = true;
    listed.unread = true;
    // The flag is unknown in the list and known in the hit. It is the one value taken from the
    // hit; name, membership and unread mark come from the list's entry.
    listed.has_password = std::nullopt;
    app.rooms = {listed};
    auto hit = room(2, "Garden (stale)");
    hit.has_password = true;
    auto unlisted = room(5, "Orchard");
    app.room_query = "gar";
    app.room_search(0);
    // The first call notes the query and this one, a second later, is past the pause. The hits are
    // then put in by hand together with the text they answer, which must match the field's query
    // for them to be shown.
    app.room_search(1);
    app.room_hits = {"gar", {hit, unlisted}};
    auto shown = app.room_search(2);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->size(), 2u);
    EXPECT_EQ((*shown)[0].name, "Garden");
    EXPECT_TRUE((*shown)[0].is_member);
    EXPECT_TRUE((*shown)[0].unread);
    EXPECT_EQ((*shown)[0].has_password, true);
    EXPECT_EQ((*shown)[1], unlisted);
    // Hits for an earlier query are not shown for this one.
    app.room_query = "garde";
    EXPECT_FALSE(app.room_search(3));
}

TEST_F(Searches, InviteAndPeopleSearchAskAtOnceForEachDistinctText) {
    struct Step {
        const char* text;
        Strings sent;
        bool hits_cleared;
    };
    // One hit is planted before every step, so an empty list afterwards means that the step itself
    // cleared it.
    protocol::UserSearchHit someone;
    someone.id = 4;
    // The steps build on each other: " ad " sends nothing because "ad" was the last text asked
    // for. A single character clears the hits, while a text that is sent leaves the old ones
    // standing. The at-sign counts as a character here, so "@a" is long enough.
    const Step invite[] = {
        {"a", {}, true}, {"ad", {"Rest:InviteSearch:ad"}, false}, {" ad ", {}, false},
        {"ada", {"Rest:InviteSearch:ada"}, false}, {"@a", {"Rest:InviteSearch:@a"}, false},
        {"x", {}, true},
    };
    for (const auto& s : invite) {
        SCOPED_TRACE(s.text);
        app.invite_hits = {someone};
        app.invite_query = s.text;
        app.maybe_invite_search();
        // The second call with an unchanged text must add no request; unlike the room search,
        // there is no pause to hold it back.
        app.maybe_invite_search();
        EXPECT_EQ(sent(), s.sent);
        EXPECT_EQ(app.invite_hits.empty(), s.hits_cleared);
    }
    // People are searched without their leading at-signs.
    const Step people[] = {
        {"@@ada", {"Rest:ContactSearch:ada"}, false}, {"ada", {}, false},
        {"@", {}, true}, {"  @br ", {"Rest:ContactSearch:br"}, false},
    };
    // At-signs are removed after the blanks, so "@@ada" and then "ada" are one query and the
    // second sends nothing. A lone "@" leaves no text at all and clears the hits.
    for (const auto& s : people) {
        SCOPED_TRACE(s.text);
        app.find_hits = {someone};
        app.find_query = s.text;
        app.maybe_contact_search();
        EXPECT_EQ(sent(), s.sent);
        EXPECT_EQ(app.find_hits.empty(), s.hits_cleared);
    }
}

TEST_F(Searches, SettingsOpenWithAFreshFormFromTheProfile) {
    // Every field is filled with something left over from earlier use, so that one not reset on
    // opening shows up below.
    app.admin_open = true;
    app.profile_form.status = "Profile saved!";
    app.profile_form.delete_secret = "pw";
    app.profile_form.delete_error = "wrong";
    app.profile_form.saving = app.profile_form.uploading = app.profile_form.deleting = true;
    app.profile_form.delete_open = true;
    app.me = protocol::UserInfo{};
    app.me->name = "Ada";
    app.me->username = "ada";
    app.open_settings();
    EXPECT_TRUE(app.settings_open);
    EXPECT_FALSE(app.admin_open);
    ProfileForm expected;
    expected.name = "Ada";
    expected.username = "ada";
    expected.loaded = true;  // no e-mail: the field is empty
    const auto& f = app.profile_form;
    EXPECT_EQ(std::tie(f.name, f.username, f.email, f.status, f.delete_secret, f.delete_error),
              std::tie(expected.name, expected.username, expected.email, expected.status,
                       expected.delete_secret, expected.delete_error));
    EXPECT_TRUE(f.loaded);
    EXPECT_FALSE(f.saving || f.uploading || f.deleting || f.delete_open);

    // Without a profile the form must come up empty, not with Ada's name from the opening before,
    // and it still counts as loaded.
    app.me.reset();
    app.open_settings();
    EXPECT_TRUE(app.profile_form.name.empty());
    EXPECT_TRUE(app.profile_form.loaded);
}

TEST_F(Searches, PhotoPickerUploadsTheChosenFileAndCancelChangesNothing) {
    // The app is not handed this object: constructing it is enough for the picker's requests to
    // land here, so it has to exist before the first call. Until open_answer is set, the dialog
    // behaves as cancelled.
    test::FakeDialogs dialog;
    app.profile_form.status = "Profile saved!";
    app.pick_profile_photo();
    ASSERT_EQ(dialog.opened.size(), 1u);
    EXPECT_EQ(dialog.opened[0].title, "Choose a profile photo");
    EXPECT_EQ(dialog.opened[0].filter_name, "Pictures");
    EXPECT_EQ(dialog.opened[0].extensions, (Strings{"png", "jpg", "jpeg", "webp", "gif", "bmp"}));
    EXPECT_FALSE(dialog.opened[0].several);
    EXPECT_FALSE(app.profile_form.uploading);
    EXPECT_EQ(app.profile_form.status, "Profile saved!");
    EXPECT_TRUE(sent().empty());

    dialog.open_answer = std::vector<std::filesystem::path>{"/home/ada/me.jpg"};
    app.pick_profile_photo();
    EXPECT_TRUE(app.profile_form.uploading);
    // Starting an upload clears the old status, so "Profile saved!" does not stand beside an
    // upload still on its way.
    EXPECT_FALSE(app.profile_form.status);
    EXPECT_EQ(sent(), Strings{"Rest:UploadPhoto:/home/ada/me.jpg"});
}

TEST_F(Searches, AdminConfirmationRunsItsOperationOnce) {
    struct Case {
        AdminConfirm confirm;
        std::string sent;
    } cases[] = {
        {admin_confirm::DeleteRoom{"Garden", 3}, "Rest:AdminDeleteRoom:3"},
        {admin_confirm::DeleteAccount{"brook", 7}, "Rest:AdminDeleteUser:7"},
        {admin_confirm::Role{"brook", "admin", 7}, "Rest:AdminSetRole:7:admin"},
        {admin_confirm::RemoveFromRoom{"brook", 3, 7}, "Rest:AdminKick:3:7"},
    };
    // Running a confirmation clears it, so the second call finds nothing to do, as with a double
    // click. The request carries ids and the new role, not the names held beside them; for a
    // removal the room's id comes before the account's.
    for (const auto& c : cases) {
        app.admin_confirm = c.confirm;
        app.run_admin_confirm();
        app.run_admin_confirm();
        EXPECT_FALSE(app.admin_confirm);
        EXPECT_EQ(sent(), Strings{c.sent});
    }
}

TEST_F(Searches, ActionBarTogglesPerMessage) {
    // One id is held for the whole app: another message's id replaces it, the same id clears it.
    app.toggle_actions("m-1");
    EXPECT_EQ(app.actions_for, "m-1");
    app.toggle_actions("m-2");
    EXPECT_EQ(app.actions_for, "m-2");
    app.toggle_actions("m-2");
    EXPECT_FALSE(app.actions_for);
}

}  // namespace
}  // namespace tarnwick::app
