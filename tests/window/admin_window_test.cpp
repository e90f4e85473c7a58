// The administration page between real clients under Xvfb against the local
// service: Grace, the super-administrator, opens it, searches the accounts,
// changes a role, removes Brook from a room, downloads and deletes his
// account, each seen on Brook's side where it reaches him; and screenshots
// of every tab in the four palettes, wide and narrow.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <tuple>

#include "account_routes.hpp"
#include "support/palette_shots.hpp"
#include "support/rig.hpp"
#include "support/screenshot.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Names, user names and e-mail addresses differ, so a search tells which
// of them it matched.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Grace Hopper", "username": "grace", "email": "grace@example.test", "password": "secret-grace",
     "role": "superadmin"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "bm@example.test", "password": "secret-brook"},
    {"id": 3, "name": "Cyrus Vance", "username": "zed_x", "email": "cyrus@example.test", "password": "secret-cyrus",
     "role": "admin"},
    {"id": 4, "name": "Dara Ito", "username": "dara", "email": "pal@example.test", "password": "secret-dara"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "max_capacity": 25, "owner": "zed_x", "members": ["brook"]},
    {"id": 2, "name": "Lab", "is_private": true, "owner": "grace"}
  ],
  "messages": [
    {"room": 1, "from": "brook", "id": "m-1", "ts": "2026-12-20T09:00:00Z", "text": "Brook says hello."}
  ]
})";

// GoogleTest builds a new fixture object for each test, so each one starts its own world from the
// seed, and a role change or deletion in one test never shows in another. The service names an
// account on its connections "db-2", while the administration paths and bodies use the plain
// number 2.
class AdminWindow : public ::testing::Test {
protected:
    // The world is built before this runs and can only report trouble through its error text. A
    // fatal failure here makes GoogleTest skip the test body, so no test runs against a world that
    // did not start.
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    // The default size gives the wide layout. Tests that need the narrow one resize the running
    // client to 560 by 460.
    std::unique_ptr<test::RigClient> grace(const std::string& size = "1180x780") {
        return world.signed_in("grace", "grace", "secret-grace", size);
    }
    // Brook, in General.
    std::unique_ptr<test::RigClient> brook_in_general() {
        // A function that returns a value cannot use the ASSERT macros, so a failed step is
        // recorded and the test still goes on with this client.
        auto b = world.signed_in("brook", "brook", "secret-brook");
        EXPECT_TRUE(b->open_room(1));
        EXPECT_TRUE(b->wait("Brook says hello.", 15s));
        // The message on Brook's screen does not prove that the service has his connection in room
        // 1. The tests that look for him under the active users rely on that, so it is awaited on
        // the service's side.
        EXPECT_TRUE(world.service->wait_connection(
            [](const local_service::ConnectionInfo& c) { return c.user == "db-2" && c.room == 1; }, 10s));
        return b;
    }
    // Each step runs only if the one before it succeeded, and the menu entry is awaited before it
    // is clicked. True means that the admin screen is showing, not that its lists have arrived, so
    // callers still wait for a row before they use one.
    static bool open_panel(test::RigClient& c) {
        return c.click("Account") && c.wait("Admin Panel", 5s) && c.click("Admin Panel") && c.wait_screen("admin", 5s);
    }
    // Counts exact matches since the service started. Callers therefore compare with an earlier
    // count, or with 0 or 1 where nothing before could have sent the request.
    std::size_t requests_to(const std::string& method, const std::string& path) {
        std::size_t n = 0;
        for (const auto& r : world.service->requests()) n += r.method == method && r.path == path;
        return n;
    }
    // The control labelled `label` on the row of `name` (same height).
    static std::optional<test::RigWidget> on_row(test::RigClient& c, const std::string& name, const std::string& label) {
        // Both passes read the same log, so the name and the control are compared within one
        // layout even if the window redraws meanwhile.
        const auto log = c.log();
        std::optional<test::RigWidget> row;
        // There is no early exit: if the name is shown more than once, the last entry in the log
        // counts.
        for (const auto& w : log)
            if (w.label == name) row = w;
        if (!row) return std::nullopt;
        // A name drawn from 100 to 120 has its middle at 110. A button from 98 to 122 covers that
        // and is on the row; one from 138 to 162 belongs to another row.
        const float cy = (row->y0 + row->y1) * 0.5f;
        // Plain text with the same words is passed over, because the result is meant to be
        // clicked. Only the height is compared, not the horizontal place.
        for (const auto& w : log)
            if (w.label == label && w.role != "label" && w.y0 <= cy && cy <= w.y1) return w;
        return std::nullopt;
    }
    // Brook's role button, labelled with his role.
    static std::optional<test::RigWidget> role_button(test::RigClient& c) {
        // The button's value holds the account's name and its label the current role, so it is
        // found whatever the role is, and callers can read the role from it.
        for (const auto& w : c.log())
            if (w.role == "button" && w.value == "Brook Mendel") return w;
        return std::nullopt;
    }
    // Picks `role` in the open role menu (Cyrus's role button is "admin" too).
    static std::optional<test::RigWidget> menu_item(test::RigClient& c, const std::string& role) {
        for (const auto& w : c.log())
            if (w.role == "menu-item" && w.label == role) return w;
        return std::nullopt;
    }
    // A click is answered once its frames are drawn, so the menu is in the log.
    static bool menu_open(test::RigClient& c) { return menu_item(c, "superadmin").has_value(); }
    // This does not wait for the menu, so it must follow the click that opened it. Picking only
    // brings up the question; the change is sent after "Change" is clicked there.
    static bool pick(test::RigClient& c, const std::string& role) {
        if (!menu_open(c)) return false;
        auto w = menu_item(c, role);
        return w && c.click_at(*w);
    }
    // The clients are locals of the tests, so they are destroyed before this world and the service
    // they talk to.
    test::RigWorld world{k_seed};
};

TEST_F(AdminWindow, OpeningAsksForTheThreeListsAndDashboardBackAndEscapeLeave) {
    auto g = grace();
    ASSERT_TRUE(open_panel(*g));
    for (const char* path : {"/admin/rooms", "/admin/users", "/admin/active-users"})
        EXPECT_TRUE(world.service->wait_request("GET", path, 5s)) << path;
    EXPECT_TRUE(g->wait("General", 5s));
    EXPECT_TRUE(g->wait("Cyrus Vance @zed_x", 5s)) << "the creator column";
    EXPECT_TRUE(g->wait("0 / 25", 5s)) << "the online column with the room's capacity";
    ASSERT_TRUE(g->click("Dashboard"));
    ASSERT_TRUE(g->wait_screen("home", 5s));

    ASSERT_TRUE(open_panel(*g));
    ASSERT_TRUE(g->press("Escape"));
    ASSERT_TRUE(g->wait_screen("home", 5s)) << "Escape stays on the page";

    // In the narrow layout the way out is the header's back button, so the page is opened once
    // more at this size.
    ASSERT_TRUE(g->size(560, 460));
    ASSERT_TRUE(open_panel(*g));
    ASSERT_TRUE(g->wait("Admin Panel", 5s));
    ASSERT_TRUE(g->click("back"));
    ASSERT_TRUE(g->wait_screen("home", 5s)) << "the phone header's Back stays on the page";
}

TEST_F(AdminWindow, TheSearchMatchesNameUserNameAndEmail) {
    auto g = grace();
    ASSERT_TRUE(open_panel(*g));
    ASSERT_TRUE(g->click("Users"));
    ASSERT_TRUE(g->wait("Dara Ito", 5s));
    struct Case {
        const char* typed;
        const char* found;
    };
    // Around spaces and capitals are dropped; each case matches one field of one account.
    // The rows are told apart by their user-name cells: the sidebar shows Grace's name.
    const Case cases[] = {{"  BROOK ", "@brook"}, {"zed", "@zed_x"}, {"PAL@", "@dara"}};
    // Every account is listed, so each case also proves that the other three rows have gone.
    const std::vector<std::string> names{"@grace", "@brook", "@zed_x", "@dara"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The field still holds the previous case's text. Without selecting and erasing it, "zed"
        // would be added to "  BROOK " and match nothing.
        ASSERT_TRUE(g->click_id("admin-user-search"));
        ASSERT_TRUE(g->ok("press A ctrl"));
        ASSERT_TRUE(g->press("Backspace"));
        ASSERT_TRUE(g->type(c.typed));
        // The expected row comes first: after the first case only Brook's is left, so the next one
        // has to bring a hidden row back.
        ASSERT_TRUE(g->wait(c.found, 5s));
        for (const auto& n : names)
            if (n != c.found) {
                EXPECT_TRUE(g->wait_gone(n, 5s)) << n << " stays";
            }
        // Four is the number of all accounts, while the search leaves one row.
        EXPECT_TRUE(g->wait("(4)", 1s)) << "the count follows the search";
    }
    // The field is not cleared here, so this extends "PAL@" to "PAL@nobody", which no account
    // matches either.
    ASSERT_TRUE(g->type("nobody"));
    EXPECT_TRUE(g->wait("No users found.", 5s));
}

TEST_F(AdminWindow, ARoleChangeAsksShowsItsTextAndReloadsWhileCancelEscapeAndBackdropSendNothing) {
    auto g = grace();
    ASSERT_TRUE(open_panel(*g));
    ASSERT_TRUE(g->click("Users"));
    ASSERT_TRUE(g->wait("Brook Mendel", 5s));
    const std::string question = "Make Brook Mendel admin?";
    // Goes from the table to the question. It insists on the label "user", so each repeat also
    // checks that the dismissal before it left Brook's role alone.
    auto ask = [&] {
        auto b = role_button(*g);
        return b && b->label == "user" && g->click_at(*b) && pick(*g, "admin") && g->wait(question, 5s);
    };
    ASSERT_TRUE(ask());
    ASSERT_TRUE(g->click("Cancel"));
    ASSERT_TRUE(g->wait_gone(question, 5s));
    ASSERT_TRUE(ask());
    ASSERT_TRUE(g->press("Escape"));
    ASSERT_TRUE(g->wait_gone(question, 5s));
    // Escape leaves the page when no question is open, so the question has to take the key for
    // itself.
    EXPECT_TRUE(g->wait_screen("admin", 1s)) << "Escape on the modal also left the page";
    ASSERT_TRUE(ask());
    ASSERT_TRUE(g->ok("click-at 8 400"));  // the dimmed backdrop, left of the dialog
    ASSERT_TRUE(g->wait_gone(question, 5s));
    EXPECT_EQ(requests_to("POST", "/admin/set-role"), 0u) << "a dismissed change was sent";

    // Taken before the change, so that the fetch that follows it can be told from the one made on
    // opening the panel.
    const std::size_t loads = requests_to("GET", "/admin/users");
    ASSERT_TRUE(ask());
    ASSERT_TRUE(g->wait("Change role", 1s));
    ASSERT_TRUE(g->click("Change"));
    auto sent = world.service->wait_request("POST", "/admin/set-role", 5s);
    ASSERT_TRUE(sent);
    // Parsed JSON is compared, so the order of the keys and the spacing do not matter, but the id
    // must be the number 2.
    EXPECT_EQ(nlohmann::json::parse(sent->body), (nlohmann::json{{"role", "admin"}, {"user_id", 2}}));
    EXPECT_TRUE(g->wait("Role updated.", 5s));
    bool reloaded = false;
    // Up to 100 looks, 50 ms apart, give the reload about five seconds. Waiting for the text
    // "admin" would prove nothing, because Cyrus's row shows it already.
    for (int i = 0; i < 100 && !reloaded; ++i) {
        auto b = role_button(*g);
        reloaded = b && b->label == "admin";
        // Waiting for a text that is not shown serves as the pause between two looks.
        if (!reloaded) g->wait("~never~", 50ms);
    }
    EXPECT_TRUE(reloaded) << "the list does not show the new role";
    EXPECT_GT(requests_to("GET", "/admin/users"), loads);
    EXPECT_EQ(requests_to("POST", "/admin/set-role"), 1u);
}

// Cyrus, an administrator, had the panel open once; then Grace makes him a
// user. The menu he still has offers the panel, but the service refuses
// its lists (403): the panel closes with nothing of the old lists, and the
// menu no longer offers it.
TEST_F(AdminWindow, ADemotedAdministratorLosesThePanelAtTheFirstRefusal) {
    auto c = world.signed_in("cyrus", "zed_x", "secret-cyrus");
    ASSERT_TRUE(c);
    ASSERT_TRUE(open_panel(*c));
    // The lists are loaded while Cyrus is still an administrator, so the client has old contents
    // when the refusal comes.
    ASSERT_TRUE(c->wait("General", 5s));
    ASSERT_TRUE(c->click("Dashboard"));
    ASSERT_TRUE(c->wait_screen("home", 5s));

    auto g = grace();
    ASSERT_TRUE(open_panel(*g));
    ASSERT_TRUE(g->click("Users"));
    ASSERT_TRUE(g->wait("Cyrus Vance", 5s));
    // The helper finds only Brook's button, so Cyrus's is looked up here by its value in the same
    // way.
    std::optional<test::RigWidget> cyrus_role;
    for (const auto& w : g->log())
        if (w.role == "button" && w.value == "Cyrus Vance") cyrus_role = w;
    ASSERT_TRUE(cyrus_role && g->click_at(*cyrus_role));
    ASSERT_TRUE(pick(*g, "user"));
    ASSERT_TRUE(g->wait("Change role", 5s));
    ASSERT_TRUE(g->click("Change"));
    ASSERT_TRUE(g->wait("Role updated.", 5s));

    // (The panel may close again before a frame of it is logged.)
    ASSERT_TRUE(c->click("Account") && c->wait("Admin Panel", 5s) && c->click("Admin Panel"))
        << "the menu offered the panel before any refusal";
    EXPECT_TRUE(c->wait("Failed to load: Administrators only.", 10s));
    EXPECT_TRUE(c->wait_screen("home", 10s)) << "the panel stays open for a user";
    ASSERT_TRUE(c->click("Account"));
    // "Sign out" shows that the menu is drawn. Without this wait, the missing panel entry could
    // just mean that the menu was not open yet.
    ASSERT_TRUE(c->wait("Sign out", 5s));
    EXPECT_FALSE(c->widget("Admin Panel")) << "the menu does not follow the role";
    EXPECT_TRUE(test::every_palette_shots(*c, "admin-demoted-menu"));
}

TEST_F(AdminWindow, AKickFromActiveUsersReachesBrook) {
    // Brook has to be in the room before Grace opens the panel, so that the list she gets already
    // contains him.
    auto b = brook_in_general();
    auto g = grace();
    ASSERT_TRUE(open_panel(*g));
    ASSERT_TRUE(g->click("Active Users"));
    ASSERT_TRUE(g->wait("Brook Mendel", 5s));
    // Brook is the only one in a room, so this label has one row to belong to; the empty list at
    // the end confirms it.
    ASSERT_TRUE(g->click("Kick (1 day)"));
    ASSERT_TRUE(g->wait("Remove Brook Mendel from the room for a day?", 5s));
    EXPECT_EQ(requests_to("POST", "/admin/kick"), 0u) << "kicked before the answer";
    ASSERT_TRUE(g->click("Remove"));
    auto sent = world.service->wait_request("POST", "/admin/kick", 5s);
    ASSERT_TRUE(sent);
    EXPECT_EQ(nlohmann::json::parse(sent->body), (nlohmann::json{{"room_id", 1}, {"user_id", 2}}));
    EXPECT_TRUE(b->wait("You were kicked from the room.", 10s));
    EXPECT_TRUE(g->wait("Removed from the room for a day.", 10s));
    EXPECT_TRUE(b->wait_screen("home", 10s)) << "the kicked stays in the room";
    EXPECT_TRUE(g->wait("No active users right now.", 10s)) << "the list is not reloaded";
}

TEST_F(AdminWindow, DeletingBrooksAccountAsksThenSignsHimOutWithItsText) {
    auto b = world.signed_in("brook", "brook", "secret-brook");
    auto g = grace();
    ASSERT_TRUE(open_panel(*g));
    ASSERT_TRUE(g->click("Users"));
    ASSERT_TRUE(g->wait("Brook Mendel", 5s));
    // The other rows can carry the same label, so the button is found by its height beside Brook's
    // name.
    auto trash = on_row(*g, "Brook Mendel", "Delete account");
    ASSERT_TRUE(trash);
    ASSERT_TRUE(g->click_at(*trash));
    // The escapes are the UTF-8 bytes of curly quotation marks. The literal is split after the
    // opening one because a hex escape takes in every hex digit that follows, and the D and e of
    // "Deleted" are hex digits.
    ASSERT_TRUE(g->wait("Delete Brook Mendel's account? What they wrote stays, under \xE2\x80\x9C"
                        "Deleted user\xE2\x80\x9D. This cannot be undone.",
                        5s));
    EXPECT_EQ(requests_to("DELETE", "/admin/users/2"), 0u);
    ASSERT_TRUE(g->click("Delete"));
    ASSERT_TRUE(world.service->wait_request("DELETE", "/admin/users/2", 5s));
    EXPECT_TRUE(g->wait("Account deleted.", 10s));
    EXPECT_TRUE(b->wait_screen("sign-in", 10s)) << "the deleted account stays signed in";
    // Brook's sign-in card tells him why, in the error toast: its cross
    // icon is painted where the box's log entry says, and gone with it.
    const std::string why = "This account was deleted.";
    ASSERT_TRUE(b->wait(why, 5s)) << "no notice on the sign-in card";
    // The box is kept from now, while the toast is up, because its place is needed again after the
    // log no longer has it.
    auto box = b->widget(why);
    ASSERT_TRUE(box);
    EXPECT_TRUE(b->widget("Sign in")) << "the toast hides the card";
    ASSERT_TRUE(b->shot("admin-deleted-sign-in"));
    ASSERT_TRUE(b->wait_gone(why, 10s));
    ASSERT_TRUE(b->shot("admin-deleted-sign-in-later"));
    // The point is 25 pixels in from the left edge at half height: a box starting at x 400 and
    // reaching from y 20 to 60 gives (425, 40). Both pictures are read at this same point.
    const float ix = box->x0 + 25, iy = (box->y0 + box->y1) * 0.5f;
    auto with = test::pixel_at(test::screenshot_dir() + "/admin-deleted-sign-in.png", ix, iy);
    auto without = test::pixel_at(test::screenshot_dir() + "/admin-deleted-sign-in-later.png", ix, iy);
    ASSERT_TRUE(with && without);
    // Adds up the differences of the first three channels. (200, 40, 40) against (240, 240, 240)
    // gives 40 + 200 + 200 = 440, while an unpainted toast gives about 0. The limit of 60 leaves
    // room for slight differences in shade.
    int apart = 0;
    for (int i = 0; i < 3; ++i) apart += std::abs((*with)[i] - (*without)[i]);
    EXPECT_GT(apart, 60) << "the toast is logged but not painted";
    EXPECT_TRUE(g->wait_gone("Brook Mendel", 10s)) << "the list is not reloaded";

    // The notice over the sign-in card in each palette, wide and narrow.
    for (const auto& [w, h, size] : {std::tuple{1180, 780, "wide"}, std::tuple{560, 460, "narrow"}}) {
        ASSERT_TRUE(b->size(w, h));
        for (const char* palette : {"light", "paper", "midnight", "graphite"}) {
            ASSERT_TRUE(b->theme(palette));
            // The real notice has run out by now, so the same text is raised again for each
            // picture.
            ASSERT_TRUE(b->ok("error-notice " + why));
            ASSERT_TRUE(b->wait(why, 5s));
            EXPECT_TRUE(b->shot(fmt::format("admin-deleted-sign-in-{}-{}", palette, size)));
        }
    }
}

TEST_F(AdminWindow, ADownloadOfBrooksDataEqualsTheServicesExport) {
    auto g = grace();
    const auto target = world.dir.path / "brook-export.json";
    // The target has to be set before the download is clicked, since the test answers no file
    // dialog later.
    ASSERT_TRUE(g->ok("save-as " + target.string()));
    ASSERT_TRUE(open_panel(*g));
    ASSERT_TRUE(g->click("Users"));
    ASSERT_TRUE(g->wait("Brook Mendel", 5s));
    auto down = on_row(*g, "Brook Mendel", "Download their data");
    ASSERT_TRUE(down);
    ASSERT_TRUE(g->click_at(*down));
    ASSERT_TRUE(world.service->wait_request("GET", "/admin/users/2/export", 5s));
    // The file is read only after the client reports it saved; the request reaching the service
    // does not mean that the file is complete.
    ASSERT_TRUE(g->wait("Saved brook-export.json.", 10s));
    std::string expected;
    // The expected text is copied out while the callback has the model. Two-space indentation is
    // part of the comparison, which is byte for byte.
    world.service->with_model([&](local_service::Model& m) { expected = local_service::export_json(m, *m.account(2)).dump(2); });
    std::ifstream in(target);
    // A file that is absent reads as an empty string and fails the comparison.
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, expected);
}

TEST_F(AdminWindow, ScreenshotsOfEveryTabInEachPaletteWideAndNarrow) {
    // With Brook in a room, the active users tab has a row to show instead of its empty text.
    auto b = brook_in_general();
    auto g = grace();
    ASSERT_TRUE(open_panel(*g));
    ASSERT_TRUE(g->wait("General", 5s));
    // The tabs are listed for each size because the third is labelled "Active Users" when wide and
    // just "Active" when narrow. Two sizes, four palettes and three tabs make 24 pictures.
    struct Size {
        int w, h;
        const char* name;
        std::vector<std::string> tabs;
    };
    const Size sizes[] = {{1180, 780, "wide", {"Rooms", "Users", "Active Users"}},
                          {560, 460, "narrow", {"Rooms", "Users", "Active"}}};
    for (const Size& s : sizes) {
        ASSERT_TRUE(g->size(s.w, s.h));
        for (const char* palette : {"light", "paper", "midnight", "graphite"}) {
            ASSERT_TRUE(g->theme(palette));
            for (const auto& tab : s.tabs) {
                ASSERT_TRUE(g->click(tab)) << tab;
                // The narrow "Active" tab is recognised by the longer text "Active Users"; the
                // others by their own label.
                ASSERT_TRUE(g->wait(tab == "Active" ? "Active Users" : tab, 5s));
                // Brook appears under users and active users. Waiting for him keeps a picture from
                // being taken before the rows are there.
                if (tab != "Rooms") {
                    ASSERT_TRUE(g->wait("Brook Mendel", 5s));
                }
                // Both labels of the third tab end up as "active", so the names match across sizes
                // and hold no space, as in admin-active-light-wide.
                std::string word = tab == "Active Users" ? "active" : tab;
                std::transform(word.begin(), word.end(), word.begin(), ::tolower);
                EXPECT_TRUE(g->shot(fmt::format("admin-{}-{}-{}", word, palette, s.name)));
            }
        }
    }
    // The role menu open, over the users table.
    ASSERT_TRUE(g->size(1180, 780));
    ASSERT_TRUE(g->click("Users"));
    auto role = role_button(*g);
    ASSERT_TRUE(role);
    ASSERT_TRUE(g->click_at(*role));
    ASSERT_TRUE(menu_open(*g));
    EXPECT_TRUE(g->shot("admin-role-menu"));
    ASSERT_TRUE(pick(*g, "admin"));
    ASSERT_TRUE(g->wait("Make Brook Mendel admin?", 5s));
    EXPECT_TRUE(g->shot("admin-confirm-wide"));
    // The question is dismissed before the resize, so Brook's role stays as it was and the tabs
    // can be clicked again.
    ASSERT_TRUE(g->click("Cancel"));
    ASSERT_TRUE(g->size(560, 460));
    ASSERT_TRUE(g->click("Rooms"));
    ASSERT_TRUE(g->wait("General", 5s));
    // The deletion is only asked about, never confirmed, so the picture costs no room.
    ASSERT_TRUE(g->click("Delete"));
    ASSERT_TRUE(g->wait("Delete this room? This cannot be undone.", 5s));
    EXPECT_TRUE(g->shot("admin-confirm-narrow"));
}

}  // namespace
}  // namespace tarnwick
