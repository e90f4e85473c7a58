// The dashboard, the profile card, the settings page and the administration
// panel in a real window, read from their pixels and their widgets' places:
// menus are their own width, names too long for a card end with "…" inside
// it, the nickname editor keeps the row's avatar in place, and the account
// deletion's button reads at a glance on its tinted box.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/router_frame.hpp"
#include "support/screen_window.hpp"
#include "kit/panels.hpp"

namespace tarnwick {
namespace {

using ui::kit::Role;

// Builds an application state by hand for each scene, draws it in a real window and measures the
// result. A drawing carries both the log of its widgets, searched by label and role, and its
// pixels; menus and cards are looked up as areas by their id. After a click or a change of state
// the same App is drawn again, and what was found in the earlier drawing must be looked up anew.
// The name below is long enough to need cutting in the narrow places tested.
const std::string k_long_name = "Brook Alexandrina Mendelssohn-Bartholdy of the Long Valley";

// The row has two ids: 5 is the contact's own, which the nickname editor is opened with, and 2 is
// the person's, seen in the profile card's "db-2".
protocol::ContactRow brook() {
    protocol::ContactRow r;
    r.id = 5;
    r.user_id = 2;
    r.name = k_long_name;
    r.username = "brook";
    r.nickname = "Bee";
    r.status = "accepted";
    r.direction = "outgoing";
    r.online = true;
    return r;
}

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white. For example {255, 255, 255} and {200, 205, 210} are 55 + 50 + 45 = 150 apart.
int distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The ellipsis is one character but three bytes in UTF-8. The size is tested first, since size() -
// 3 would wrap round on a shorter string.
bool ends_with_ellipsis(const std::string& s) { return s.size() >= 3 && s.compare(s.size() - 3, 3, "\xE2\x80\xA6") == 0; }

class HomePolish : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so the tests can use win without
    // asking again.
    void SetUp() override { ASSERT_TRUE(win.ready()) << win.error(); }
    test::ScreenWindow win;
};

TEST_F(HomePolish, AContactsMoreMenuIsItsOwnWidthBesideItsButton) {
    for (const int width : {1180, 560}) {
        app::App s;
        test::sign_in_ada(s);
        s.contact_rows = {brook()};
        s.home_tab = app::HomeTab::Contacts;
        test::Drawn d = win.draw(s, {width, 780, "light"});
        const auto* more = d.find("More", Role::Button);
        ASSERT_TRUE(more) << width;
        ASSERT_TRUE(win.click(s, *more));
        d = win.again(s, 4, "contact-menu-" + std::to_string(width));
        const auto menu = ui::kit::area_rect(ui::kit::id_of("contact-menu"));
        const auto* send = d.find("Send message", Role::MenuItem);
        ASSERT_TRUE(menu && send) << width;
        EXPECT_NEAR(menu->GetWidth(), 196, 1) << width;
        // The item is inset within the menu: 196 less 12 leaves 184, give or take a point.
        EXPECT_NEAR(send->rect.GetWidth(), 196 - 12, 1) << width;
        EXPECT_LE(menu->Max.x, width - 6) << width;
    }
}

TEST_F(HomePolish, TheRoleMenuIsItsOwnWidthUnderItsButton) {
    app::App s;
    test::sign_in_ada(s);
    s.me->role = "superadmin";
    s.me->id = 1;
    s.admin_open = true;
    s.admin_tab = app::AdminTab::Users;
    s.admin_users = {nlohmann::json{{"id", 1}, {"name", "Ada Lovelace"}, {"username", "ada"}, {"role", "superadmin"}},
                     nlohmann::json{{"id", 2}, {"name", "Brook Mendel"}, {"username", "brook"}, {"role", "user"}}};
    test::Drawn d = win.draw(s, {1180, 780, "light"});
    // The button is labelled with the role it shows, and of the two accounts only Brook's is
    // "user", so the label alone picks the row.
    const auto* role = d.find("user", Role::Button);
    ASSERT_TRUE(role);
    // Copied, because role belongs to the drawing that d gives up when the window is drawn again.
    const ImRect button = role->rect;
    ASSERT_TRUE(win.click(s, *role));
    d = win.again(s, 4, "role-menu-light");
    const auto menu = ui::kit::area_rect(ui::kit::id_of("admin-role-menu"));
    ASSERT_TRUE(menu);
    EXPECT_NEAR(menu->GetWidth(), 150, 1);
    EXPECT_NEAR(menu->Min.x, button.Min.x, 1);
    for (const char* r : {"user", "admin", "superadmin"}) {
        const auto* row = d.find(r, Role::MenuItem);
        ASSERT_TRUE(row) << r;
        EXPECT_LE(row->rect.Max.x, menu->Max.x - 6 + 0.5f) << r;
    }
}

TEST_F(HomePolish, AProfileCardsSecondNameEndsWithAnEllipsisInsideTheCard) {
    for (const int width : {1180, 560}) {
        for (const char* palette : test::k_four_palettes) {
            app::App s;
            test::sign_in_ada(s);
            s.contact_rows = {brook()};
            // Longer than even a phone-wide card (about 80 letters fill it).
            s.contact_rows.front().name = k_long_name + " and of the Far Hills beyond the River, by the Old Mill at the Ford";
            s.open_profile_card("db-2", app::Rect{300, 200, 380, 220}, s.contact_rows.front().name, std::nullopt, "");
            const std::string name = std::string("profile-card-second-name-") + palette + "-" + (width > 600 ? "wide" : "narrow");
            const test::Drawn d = win.draw(s, {width, 780, palette, 10, name});
            const auto card = ui::kit::area_rect(ui::kit::id_of("profile-card"));
            ASSERT_TRUE(card) << name;
            const ui::kit::WidgetEntry* second = nullptr;
            // A cut label no longer equals the full name, so it is matched by its first words;
            // when several labels match, the last in the log is kept.
            for (const auto& e : d.log)
                if (e.role == Role::Label && e.label.rfind("Brook Alexandrina", 0) == 0) second = &e;
            ASSERT_TRUE(second) << name;
            EXPECT_TRUE(ends_with_ellipsis(second->label)) << name << ": " << second->label;
            EXPECT_LE(second->rect.Max.x, card->Max.x - 18 + 0.5f) << name;
            // No ink in the card's right margin along the name's row.
            const auto ground = d.pixel(card->Max.x - 10, second->rect.GetCenter().y);
            // The label's rectangle tells only where the text was laid out; this looks at what was
            // painted, from 17 to 3 points inside the card's right edge.
            EXPECT_TRUE(d.ink(second->rect.GetCenter().y, card->Max.x - 17, card->Max.x - 3, ground, 90).empty()) << name;
        }
    }
}

TEST_F(HomePolish, TheNicknameEditorKeepsTheRowsAvatarInPlace) {
    for (const int width : {1180, 560}) {
        for (const char* palette : {"light", "midnight"}) {
            app::App s;
            test::sign_in_ada(s);
            s.contact_rows = {brook()};
            s.home_tab = app::HomeTab::Contacts;
            const test::Drawn row = win.draw(s, {width, 780, palette});
            const auto* more = row.find("More", Role::Button);
            ASSERT_TRUE(more);
            const float cy = more->rect.GetCenter().y;
            // The avatar is the first ink of the row from the card's inside.
            const auto* filter = row.find("Filter your contacts", Role::TextEdit);
            ASSERT_TRUE(filter);
            // The filter field's left edge stands for the card's inside edge, and both drawings
            // are scanned over the same 80 points from it.
            const float left = filter->rect.Min.x;
            const auto ground = row.pixel(left + 1, cy);
            const auto before = row.ink(cy, left, left + 80, ground, 60);
            ASSERT_FALSE(before.empty());
            // Opens the editor through the state, without a click, for the contact whose id is 5.
            s.nickname_edit = std::pair{5, std::string("Bee")};
            const test::Drawn edit = win.again(s, 6, std::string("nickname-editor-") + palette + "-" + std::to_string(width));
            const auto* field = edit.find("Nickname for " + k_long_name, Role::TextEdit);
            ASSERT_TRUE(field);
            // The editor's row need not be centred where the plain row was, so the scan runs
            // through the field's own middle. Only the avatar's left edge is compared, against the
            // same ground colour.
            const auto after = edit.ink(field->rect.GetCenter().y, left, left + 80, ground, 60);
            ASSERT_FALSE(after.empty());
            EXPECT_NEAR(after.front(), before.front(), 1) << palette << " " << width;
        }
    }
}

TEST_F(HomePolish, DeleteMyAccountReadsAtAGlanceOnItsBox) {
    for (const char* palette : test::k_four_palettes) {
        app::App s;
        test::sign_in_ada(s);
        s.settings_open = true;
        s.profile_form.loaded = true;
        s.profile_form.delete_open = true;
        test::Drawn d = win.draw(s, {1180, 780, palette, 8});
        // The box is at the page's foot: the wheel brings it into view.
        ASSERT_TRUE(win.point_at(s, 590, 400));
        // Stops once the button's foot is above 760, 20 short of the window's foot, and gives up
        // after 12 turns. The button is looked up on every turn, as it may not be drawn yet and
        // each drawing replaces the last.
        for (int i = 0; i < 12; ++i) {
            const auto* b = d.find("Delete my account", Role::Button);
            if (b && b->rect.Max.y < 760) break;
            win.wheel(s, -5);
            d = win.again(s, 2);
        }
        d = win.again(s, 2, std::string("delete-account-") + palette);
        const auto* button = d.find("Delete my account", Role::Button);
        const auto* cancel = d.find("Cancel", Role::Button);
        ASSERT_TRUE(button && cancel) << palette;
        // Taken 5 points in from the left edge, at mid-height, to read the fill rather than the
        // label; the box's colour is taken 6 points above the button.
        const auto fill = d.pixel(button->rect.Min.x + 5, button->rect.GetCenter().y);
        const auto box = d.pixel(button->rect.GetCenter().x, button->rect.Min.y - 6);
        EXPECT_GT(distance(fill, box), 150) << palette << ": the button's fill is lost on the box";
    }
}

TEST_F(HomePolish, LongNamesStayInsideThePhoneAdministrationCards) {
    app::App s;
    test::sign_in_ada(s);
    s.me->role = "admin";
    s.me->id = 1;
    s.admin_open = true;
    const std::string room = "The room with a name far too long for a phone card to show in full, however it is set";
    s.admin_rooms = {nlohmann::json{{"id", 12}, {"name", room}, {"is_private", false}, {"max_capacity", 50}}};
    const std::string person = k_long_name + " and of the Far Hills beyond";
    s.admin_users = {nlohmann::json{{"id", 2}, {"name", person}, {"username", "brook"}, {"role", "user"}}};
    for (const auto tab : {app::AdminTab::Rooms, app::AdminTab::Users}) {
        for (const char* palette : test::k_four_palettes) {
            // One state serves all the drawings: both lists stay filled, and only the tab and the
            // palette change.
            s.admin_tab = tab;
            const std::string what = tab == app::AdminTab::Rooms ? "rooms" : "users";
            const test::Drawn d = win.draw(s, {560, 780, palette, 8, "admin-cards-" + what + "-" + palette});
            const ui::kit::WidgetEntry *name = nullptr, *tag = nullptr;
            for (const auto& e : d.log) {
                if (e.role != Role::Label) continue;
                // The name is matched by its beginning because its end is cut, while the id must
                // match whole: "#12" for the room, "#2" for the person.
                if (e.label.rfind(tab == app::AdminTab::Rooms ? "The room" : "Brook Alex", 0) == 0) name = &e;
                if (e.label == (tab == app::AdminTab::Rooms ? "#12" : "#2")) tag = &e;
            }
            ASSERT_TRUE(name && tag) << what << " " << palette;
            EXPECT_TRUE(ends_with_ellipsis(name->label)) << what << ": " << name->label;
            EXPECT_LE(tag->rect.Max.x, 560 - 20) << what << " " << palette << ": the id runs out of the card";
            // Strictly less, so the cut name ends before the id begins and the two never touch.
            EXPECT_LT(name->rect.Max.x, tag->rect.Min.x) << what;
        }
    }
}

}  // namespace
}  // namespace tarnwick
