// The administrators' lists and actions against the local service: each
// action's text and the list it changed, the friendly texts where an action
// has one, and an export of one user's data.
#include <gtest/gtest.h>

#include "support/rest_run.hpp"
#include "support/scratch_dir.hpp"

#include <fstream>

namespace tarnwick::net {
namespace {

using namespace std::chrono_literals;

using test::NetHarness;
using test::run_until;
using test::text_of;
using E = NetEvent;
using R = Rest;

TEST(RestAdmin, ListsComeAsTheirRows) {
    NetHarness h;
    // Joining a room goes over the live socket and not through a REST call, so signing in alone
    // would not be enough here.
    h.connect_live();
    h.net().ws(protocol::ClientMessage{protocol::ClientMessage::JoinRoom{1, std::nullopt}});
    // The join is sent without a reply to wait on, so the test waits until the service has the
    // connection in room 1. Asking sooner could find the active list still empty.
    ASSERT_TRUE(h.svc().wait_connection([](const local_service::ConnectionInfo& c) { return c.room == 1; }, 3s));
    auto rooms = test::last_of<E::AdminList>(h, R{R::AdminList{"rooms"}});
    ASSERT_TRUE(rooms);
    EXPECT_EQ(rooms->kind, "rooms");
    ASSERT_EQ(rooms->rows.size(), 1u);
    EXPECT_EQ(rooms->rows[0]["name"], "General");
    // The row carries the creator's display name as well as the room's own fields, so the panel
    // needs no second lookup.
    EXPECT_EQ(rooms->rows[0]["creator_name"], "Ada Lovelace");
    EXPECT_EQ(rooms->rows[0]["can_delete"], true);
    EXPECT_EQ(rooms->rows[0]["max_capacity"], 50) << "the panel's Capacity and Online columns";
    auto users = test::last_of<E::AdminList>(h, R{R::AdminList{"users"}});
    EXPECT_EQ(users->rows.size(), 2u);
    // Who is in a room now, by the keys the panel reads.
    auto active = test::last_of<E::AdminList>(h, R{R::AdminList{"active-users"}});
    ASSERT_EQ(active->rows.size(), 1u);
    // The whole object is compared, so an extra or renamed key fails too. Two accounts exist, but
    // only the one that joined a room is listed.
    EXPECT_EQ(active->rows[0], (nlohmann::json{{"ws_id", "db-1"}, {"db_id", 1}, {"name", "Ada Lovelace"}, {"room_id", 1}}));

    // A list that cannot be loaded puts its own prefix before the HTTP status.
    h.svc().script_next("GET /admin/users", {.status = 500, .body = ""});
    EXPECT_EQ(text_of(run_until<E::Error>(h, R{R::AdminList{"users"}}).back()),
              "Failed to load: HTTP 500 Internal Server Error");
}

TEST(RestAdmin, ActionsSayWhatTheyDidAndWhichListChanged) {
    NetHarness h;
    h.sign_in();
    h.svc().with_model([](local_service::Model& m) {
        m.account(1)->role = "superadmin";  // roles are a super-administrator's to give
        // Account 2 must be in room 1 before the kick below. The spare room is there to be
        // deleted, so room 1 stays.
        m.room(1)->members.insert(2);
        local_service::Room spare;
        spare.id = 2;
        spare.name = "Spare";
        m.rooms.push_back(spare);
    });
    struct Case {
        R op;
        const char* text;
        const char* kind;
        const char* body;  // what went out, when it has one
    };
    // The order matters: account 2 is kicked and given a role before the last case deletes it. The
    // kind names the list that the action has made stale.
    const Case cases[] = {
        {R{R::AdminKick{1, 2}}, "Removed from the room for a day.", "active-users", R"({"room_id":1,"user_id":2})"},
        {R{R::AdminSetRole{2, "admin"}}, "Role updated.", "users", R"({"role":"admin","user_id":2})"},
        {R{R::AdminDeleteRoom{2}}, "Room deleted.", "rooms", nullptr},
        {R{R::AdminDeleteUser{2}}, "Account deleted.", "users", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // With the log emptied, the last request can only come from this action. The body check
        // also relies on no list being fetched after it.
        h.svc().clear_log();
        auto done = test::last_of<E::AdminDone>(h, c.op);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->text, c.text);
        EXPECT_EQ(done->kind, c.kind);
        // The two deletions carry everything in their path, so they have no body to compare.
        if (c.body) {
            EXPECT_EQ(h.svc().requests().back().body, c.body);
        }
    }
    // The model is checked once at the end, since the four actions touch different things and
    // their effects are all still visible.
    h.svc().with_model([](local_service::Model& m) {
        EXPECT_EQ(m.room(2), nullptr);
        EXPECT_EQ(m.account(2), nullptr);
        EXPECT_TRUE(m.kicked.count({1, 2}));
    });
}

// A refusal (403) is told apart from other failures: the account may no
// longer be an administrator. Both use the action's friendly text.
TEST(RestAdmin, FailuresUseTheFriendlyTextOnlyWhereTheActionHasOne) {
    struct Case {
        R op;
        const char* endpoint;
        const char* text;
    };
    // Deleting a user is the one action here without a friendly text, so its message is the bare
    // HTTP status.
    const Case cases[] = {
        {R{R::AdminDeleteRoom{1}}, "DELETE /admin/rooms/1", "Failed to delete room."},
        {R{R::AdminDeleteUser{2}}, "DELETE /admin/users/2", "HTTP 403 Forbidden"},
        {R{R::AdminSetRole{2, "admin"}}, "POST /admin/set-role", "Failed to change role."},
        {R{R::AdminKick{1, 2}}, "POST /admin/kick", "Kick failed."},
    };
    NetHarness h;
    h.sign_in();
    for (auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        // Each action runs twice with an empty body, so only the status differs: 403 must arrive
        // as AdminRefused and 500 as Error.
        h.svc().script_next(c.endpoint, {.status = 403, .body = ""});
        EXPECT_EQ(text_of(run_until<E::AdminRefused>(h, c.op).back()), c.text);
        h.svc().script_next(c.endpoint, {.status = 500, .body = ""});
        auto failed = run_until<E::Error>(h, c.op);
        // For a friendly text both statuses read the same. The bare status has to change with the
        // reply, so its expected value is swapped from 403 to 500.
        EXPECT_EQ(text_of(failed.back()), std::string(c.text) == "HTTP 403 Forbidden" ? "HTTP 500 Internal Server Error"
                                                                                          : c.text);
    }
    // Someone who is not an administrator gets the service's own words.
    NetHarness b;
    b.sign_in("brook", "secret-brook");
    EXPECT_EQ(text_of(run_until<E::AdminRefused>(b, R{R::AdminDeleteRoom{1}}).back()), "Administrators only.");
    EXPECT_EQ(text_of(run_until<E::AdminRefused>(b, R{R::AdminList{"rooms"}}).back()),
              "Failed to load: Administrators only.");
}

// Roles are a super-administrator's alone, never their own, and a plain
// administrator cannot delete a super-administrator's account.
TEST(RestAdmin, RolesAndSuperAdministratorsAreGuarded) {
    NetHarness h;
    h.sign_in();  // ada, a plain administrator
    EXPECT_EQ(text_of(run_until<E::AdminRefused>(h, R{R::AdminSetRole{2, "admin"}}).back()),
              "Only a super-administrator can change roles.");
    h.svc().with_model([](local_service::Model& m) {
        // The message alone would not show that the role was left untouched. Brook is then
        // promoted behind the client's back to set up the next refusal.
        EXPECT_EQ(m.account(2)->role, "user") << "a plain administrator gave a role";
        m.account(2)->role = "superadmin";
    });
    EXPECT_EQ(text_of(run_until<E::AdminRefused>(h, R{R::AdminDeleteUser{2}}).back()),
              "Only a super-administrator can delete that account.");
    h.svc().with_model([](local_service::Model& m) {
        // The protected account must still exist. Ada is promoted now, so the next refusal
        // concerns her own role and not a lack of rights.
        EXPECT_NE(m.account(2), nullptr);
        m.account(1)->role = "superadmin";
    });
    // This comes as Error and not AdminRefused: the account is still entitled to change roles,
    // just not this one.
    EXPECT_EQ(text_of(run_until<E::Error>(h, R{R::AdminSetRole{1, "user"}}).back()), "You cannot change your own role.");
    // The same session can now take Brook from superadmin down to admin, which shows that the
    // refusals above depended on the roles.
    ASSERT_TRUE(test::last_of<E::AdminDone>(h, R{R::AdminSetRole{2, "admin"}}));
    h.svc().with_model([](local_service::Model& m) {
        EXPECT_EQ(m.account(1)->role, "superadmin") << "a super-administrator changed their own role";
        EXPECT_EQ(m.account(2)->role, "admin");
    });
}

TEST(RestAdmin, OneUsersExportIsSavedUnderItsName) {
    NetHarness h;
    h.sign_in();
    test::ScratchDir dir;
    auto target = dir.path / "brook.json";
    EXPECT_EQ(text_of(run_until<E::Notice>(h, R{R::AdminExportUser{2, target}}).back()), "Saved brook.json.");
    std::ifstream in(target);
    std::string written((std::istreambuf_iterator<char>(in)), {});
    // A search for the name is enough to tell that the export is of user 2 and not of the
    // administrator who asked for it.
    EXPECT_NE(written.find("\"Brook Mendel\""), std::string::npos);
    // Leaving out the path gives the same answer as exporting one's own data without one.
    EXPECT_EQ(text_of(run_until<E::Error>(h, R{R::AdminExportUser{2, std::nullopt}}).back()), "Not available here");
}

}  // namespace
}  // namespace tarnwick::net
