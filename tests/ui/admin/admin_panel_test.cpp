// The administration page drawn by the router in the headless driver: how
// the loose rows read, the search, what each tab shows of odd rows, ids
// that do not fit an account or room id, the download's file name, the role
// control, and what the confirmation sends or drops.
#include <gtest/gtest.h>

#include <limits>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/fake_dialogs.hpp"
#include "theme/theme.hpp"
#include "ui/admin/rows.hpp"
#include "ui/admin/user_search.hpp"
#include "ui/draw.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using nlohmann::json;
using R = net::Rest;

// Integers are read as 64-bit first and narrowed second, so an id too large for an account can be
// told apart from a missing one.
TEST(AdminRows, IntegersReadAsSigned64BitAndIdsNarrowOnlyWhenTheyFit) {
    struct Case {
        json value;
        std::optional<std::int64_t> read;
        std::optional<std::int32_t> target;
    };
    // There are three outcomes for the target. An integer that fits 32 bits is kept; one that is
    // read but does not fit, such as 2147483648, gives no target; a value that does not read as an
    // integer at all counts as absent and gives 0. Floats and numeric strings fall in the last
    // group, even 4.0 and "42".
    const Case cases[] = {
        {42, 42, 42},
        {-7, -7, -7},
        {2147483647, 2147483647, 2147483647},
        {2147483648LL, 2147483648LL, std::nullopt},  // never wrapped onto another account
        {-2147483649LL, -2147483649LL, std::nullopt},
        {std::numeric_limits<std::uint64_t>::max(), std::nullopt, 0},  // above the signed range: absent
        {4.0, std::nullopt, 0},
        {"42", std::nullopt, 0},
        {nullptr, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const json row{{"id", c.value}};
        EXPECT_EQ(ui::admin::int_key(row, "id"), c.read);
        EXPECT_EQ(ui::admin::row_id(row, "id").target, c.target);
    }
    EXPECT_EQ(ui::admin::int_key(json::array({1}), "id"), std::nullopt) << "a row that is no object";
    EXPECT_EQ(ui::admin::text_key(json{{"name", 5}}, "name"), "");
    // Only a JSON boolean matches; the text "true" and the number 1 do not, so a loosely typed row
    // cannot switch an action on.
    EXPECT_FALSE(ui::admin::bool_is(json{{"can_delete", "true"}}, "can_delete", true));
    EXPECT_FALSE(ui::admin::bool_is(json{{"can_delete", 1}}, "can_delete", true));
}

TEST(AdminSearch, TrimmedLowerCasedQueryMatchesNameUserNameOrEmail) {
    const std::vector<json> list{
        {{"id", 1}, {"name", "Alice"}, {"username", "a1"}, {"email", "a@x.test"}},
        {{"id", 2}, {"name", "Bob"}, {"username", "al_x"}, {"email", "b@x.test"}},
        {{"id", 3}, {"name", "Carol"}, {"username", "c3"}, {"email", "pal@x.test"}},
        {{"id", 4}, {"name", "Dan"}},  // no user name, no address
        {{"id", 5}, {"name", "Émile"}, {"username", "e5"}},
    };
    struct Case {
        const char* query;
        std::vector<std::uint32_t> hits;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4}},   {"   ", {0, 1, 2, 3, 4}}, {" AL ", {0, 1, 2}},
        {"x.test", {0, 1, 2}},   {"dan", {3}},              {"ÉMI", {4}},
        {"nobody", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // The serial stays 1 while the query changes, so a result may not be reused for another
        // query on the same list.
        auto hits = ui::admin::search_users(list, 1, c.query);
        EXPECT_EQ(std::vector<std::uint32_t>(hits.begin(), hits.end()), c.hits);
    }
    // A list that arrives anew is searched anew, also at the same size.
    std::vector<json> other = list;
    // "Dan" becomes "Alan" with the row count unchanged, so the new serial is what tells the
    // search that its earlier result is stale. Row 3 then joins the hits.
    other[3]["name"] = "Alan";
    auto hits = ui::admin::search_users(other, 2, "al");
    EXPECT_EQ(std::vector<std::uint32_t>(hits.begin(), hits.end()), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

class AdminPanel : public ::testing::Test {
protected:
    // Opens the page as signed-in user "ada" and draws some frames, so that the widget log is
    // filled before a test looks into it.
    void SetUp() override {
        // Touch spacing is global and other tests may have switched it on; it would move the
        // controls.
        theme::set_touch_targets(false);
        h.app.token = "t";
        h.app.me->username = "ada";
        h.app.admin_open = true;
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(3);
    }
    void show(app::AdminTab tab) {
        h.app.admin_tab = tab;
        d.frames(3);
    }
    void users(std::vector<json> rows) {
        h.app.admin_users = std::move(rows);
        // Rows and serial have to change together, since the search goes by the serial to notice a
        // new list.
        ++h.app.admin_users_serial;
    }
    // Finds the nth entry, counted from 0, with this label that is not a plain text label. nth
    // goes down only on a match, because && stops before the decrement otherwise. The result
    // points into the widget log, so look it up again after drawing more frames.
    const ui::kit::WidgetEntry* control(std::string_view label, std::size_t nth = 0) {
        for (const auto& e : ui::kit::widget_log())
            if (e.label == label && e.role != ui::kit::Role::Label && nth-- == 0) return &e;
        return nullptr;
    }
    // Needed beside control() because a role button and a menu entry can carry the same text, such
    // as "user".
    const ui::kit::WidgetEntry* item(std::string_view label) {
        for (const auto& e : ui::kit::widget_log())
            if (e.label == label && e.role == ui::kit::Role::MenuItem) return &e;
        return nullptr;
    }
    // Counts entries of every role, plain labels included, unlike control().
    std::size_t count(std::string_view label) {
        std::size_t n = 0;
        for (const auto& e : ui::kit::widget_log()) n += e.label == label;
        return n;
    }
    // A null entry gives false, so ASSERT_TRUE around a lookup and a click also catches a missing
    // control. True means that the spot was pressed, not that the control was enabled or reacted.
    bool click(const ui::kit::WidgetEntry* e) {
        if (!e) return false;
        d.press_at(e->rect.GetCenter());
        d.frames(2);
        return true;
    }

    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST_F(AdminPanel, RoomsShowTypeOnlineCountAndCreatorFromLooseRows) {
    // Each later row breaks something else: the second has the text "true" for its flag, the third
    // the number 1, and the fourth an id of 8589934592, which is 2^33 and too large for a room id.
    h.app.admin_rooms = {
        {{"id", 1}, {"name", "Open"}, {"is_private", false}, {"max_capacity", 50}, {"creator_name", "Ada"},
         {"creator_username", "ada"}, {"can_delete", true}},
        {{"id", 2}, {"name", "NoFlag"}, {"creator_name", "Brook"}, {"creator_username", ""}, {"can_delete", "true"}},
        {{"id", 3}, {"name", "NoCreator"}, {"creator_username", "ghost"}, {"can_delete", 1}},
        {{"id", 8589934592LL}, {"name", "Huge"}, {"can_delete", true}},
    };
    // The last row has no room_id and has to be tolerated without belonging to any room.
    h.app.admin_active = {{{"room_id", 1}, {"name", "x"}}, {{"room_id", 1}, {"name", "y"}}, {{"name", "none"}}};
    show(app::AdminTab::Rooms);
    EXPECT_TRUE(d.find("(4)"));
    EXPECT_TRUE(d.find("Public")) << "only the boolean false is public";
    EXPECT_EQ(count("Private"), 3u) << "a missing or mistyped flag is private";
    EXPECT_TRUE(d.find("Open"));
    // Delete only where "can_delete" is the boolean true and the id fits a room id.
    EXPECT_TRUE(control("Delete"));
    // One button for four rows: the other three fail the flag or the id test.
    EXPECT_FALSE(control("Delete", 1));
    // Pressing Delete records a confirmation with the room's id and name.
    ASSERT_TRUE(click(control("Delete")));
    ASSERT_TRUE(h.app.admin_confirm);
    auto* del = std::get_if<app::admin_confirm::DeleteRoom>(&*h.app.admin_confirm);
    ASSERT_TRUE(del);
    EXPECT_EQ(del->room_id, 1);
    EXPECT_EQ(del->name, "Open");
}

TEST_F(AdminPanel, ActiveUsersGroupByRoomInFirstSeenOrderAndKickOnlyWithAFittingAccountId) {
    h.app.admin_rooms = {{{"id", 7}, {"name", "Seven"}}};
    // Room 7 comes first, then 3, then 7 again, which gives two groups. Room 3 is not in the room
    // list, so its heading falls back to "Room #3".
    h.app.admin_active = {
        {{"ws_id", "db-2"}, {"db_id", 2}, {"name", "Brook"}, {"room_id", 7}},
        {{"ws_id", "db-3"}, {"db_id", 3}, {"name", "Cyrus"}, {"room_id", 3}},
        {{"ws_id", "db-4"}, {"db_id", 4294967296LL}, {"name", "Huge"}, {"room_id", 7}},
    };
    show(app::AdminTab::Active);
    const auto* seven = d.find("Seven");
    const auto* three = d.find("Room #3");
    ASSERT_TRUE(seven && three);
    EXPECT_LT(seven->rect.Min.y, three->rect.Min.y) << "groups keep the order rooms first appear in";
    EXPECT_TRUE(d.find("Huge"));
    EXPECT_EQ(count("Kick (1 day)"), 2u) << "an account id that does not fit gets no kick";
    // The first button belongs to Brook, the first user of the first group, hence room 7 and
    // account 2 below.
    ASSERT_TRUE(click(control("Kick (1 day)")));
    auto* kick = std::get_if<app::admin_confirm::RemoveFromRoom>(&*h.app.admin_confirm);
    ASSERT_TRUE(kick);
    EXPECT_EQ(kick->room_id, 7);
    EXPECT_EQ(kick->user_id, 2);
}

TEST_F(AdminPanel, ThePlainAdminSeesNoRoleControlAndAnUnfitIdHasItsActionsOff) {
    // The last id is 4294967298, or 2^32 + 2. Cut to 32 bits it would be 2, which is Brook's
    // account.
    users({{{"id", 1}, {"name", "Ada"}, {"role", "admin"}},
           {{"id", 2}, {"name", "Brook"}, {"username", ""}},
           {{"id", 4294967298LL}, {"name", "Huge"}}});
    show(app::AdminTab::Users);
    EXPECT_FALSE(d.find("Manage role"));
    EXPECT_FALSE(d.find("You"));
    EXPECT_FALSE(d.find("MANAGE ROLE"));
    EXPECT_TRUE(d.find("\u2014")) << "an empty user name shows a dash";
    // Asserted first because the next checks use the looked-up controls without testing for null.
    // The unfit row keeps its buttons, but they are disabled.
    ASSERT_EQ(count("Delete account"), 3u);
    EXPECT_TRUE(control("Delete account", 1)->enabled);
    EXPECT_FALSE(control("Delete account", 2)->enabled) << "the id would wrap onto account 2";
    EXPECT_FALSE(control("Download their data", 2)->enabled);
    // The press on the disabled button is real; what matters is that it leaves no confirmation
    // behind.
    click(control("Delete account", 2));
    EXPECT_FALSE(h.app.admin_confirm);
}

TEST_F(AdminPanel, TheDownloadProposesTheAccountsFileNameAndSendsOnlyWhenAPlaceIsChosen) {
    // Created before the click, so the save question goes to the fake. With no answer set it acts
    // like a cancelled dialog.
    test::FakeDialogs dialogs;
    users({{{"id", 42}, {"name", "Brook"}}});
    show(app::AdminTab::Users);
    ASSERT_TRUE(click(control("Download their data")));
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(dialogs.saved[0].suggested_name, "tarnwick-data-42.json");
    EXPECT_TRUE(h.rest_ops<R::AdminExportUser>().empty()) << "a cancelled dialog sends nothing";
    // From here on the dialog returns a path, so the second click is expected to send the single
    // request counted below.
    dialogs.save_answer = "/tmp/brook.json";
    ASSERT_TRUE(click(control("Download their data")));
    const auto sent = h.rest_ops<R::AdminExportUser>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (R::AdminExportUser{42, std::filesystem::path("/tmp/brook.json")}));
}

TEST_F(AdminPanel, ASuperadminPicksAnotherRoleAndOnlyTheConfirmButtonSendsIt) {
    // Set before the page is shown, because the role controls depend on the signed-in user's own
    // role.
    h.app.me->role = "superadmin";
    users({{{"id", 1}, {"name", "Ada"}, {"role", "superadmin"}},
           {{"id", 2}, {"name", "Brook"}},
           {{"id", 3}, {"name", "Mo"}, {"role", "moderator"}}});
    show(app::AdminTab::Users);
    EXPECT_TRUE(d.find("MANAGE ROLE") || d.find("Manage role"));
    EXPECT_TRUE(d.find("You")) << "the own row";
    // The second row has no role and is shown as "user"; the value checked below names the account
    // the control belongs to, so the test knows it has Brook's.
    const auto* role = control("user");
    ASSERT_TRUE(role) << "a row without a role shows user";
    EXPECT_EQ(role->value, "Brook");
    ASSERT_TRUE(click(role));
    ASSERT_TRUE(item("user")) << "the menu did not open";
    ASSERT_TRUE(item("admin") && item("superadmin"));
    ASSERT_TRUE(click(item("user")));
    EXPECT_FALSE(h.app.admin_confirm) << "picking the current role records nothing";
    EXPECT_FALSE(item("admin")) << "the menu stays open";
    // The pick closed the menu, so it has to be opened again before another role can be chosen.
    ASSERT_TRUE(click(control("user")));
    ASSERT_TRUE(click(item("admin")));
    ASSERT_TRUE(h.app.admin_confirm);
    d.frames(2);
    EXPECT_TRUE(d.find("Make Brook admin?"));
    // Tries both ways to dismiss the question, the Cancel button and Escape. Each pass ends by
    // putting the confirmation back, so the second pass has one to dismiss and the "Change" click
    // after the loop has one to accept.
    for (int way = 0; way < 2; ++way) {
        if (way == 0) {
            ASSERT_TRUE(d.click("Cancel"));
        } else {
            d.press(ImGuiKey_Escape);
        }
        d.frames(2);
        EXPECT_FALSE(h.app.admin_confirm) << way;
        EXPECT_TRUE(h.app.admin_open) << "Escape on the modal left the page";
        h.app.admin_confirm = app::admin_confirm::Role{"Brook", "admin", 2};
        d.frames(2);
    }
    // Checked before "Change" is pressed, so neither picking a role nor dismissing the question
    // can have sent anything.
    EXPECT_TRUE(h.rest_ops<R::AdminSetRole>().empty());
    ASSERT_TRUE(d.click("Change"));
    d.frames(2);
    EXPECT_FALSE(h.app.admin_confirm);
    const auto sent = h.rest_ops<R::AdminSetRole>();
    ASSERT_EQ(sent.size(), 1u);
    // The request names account 2 and the new role, taken from the confirmation.
    EXPECT_EQ(sent[0], (R::AdminSetRole{2, "admin"}));
}

TEST_F(AdminPanel, EscapeAndDashboardLeaveThePage) {
    // With no question open, Escape closes the page itself; in the test above the modal took the
    // key and the page stayed.
    d.press(ImGuiKey_Escape);
    d.frames(2);
    EXPECT_FALSE(h.app.admin_open);
    // Escape closed the page, so it is opened again to try the second way out.
    h.app.admin_open = true;
    d.frames(3);
    ASSERT_TRUE(d.click("Dashboard"));
    d.frames(2);
    EXPECT_FALSE(h.app.admin_open);
    EXPECT_TRUE(h.app.token) << "Dashboard does not sign out";
}

}  // namespace
}  // namespace tarnwick
