// Who can be assigned and the picker that chooses: members, people present
// (not in a private room) and accepted contacts, once each under the name
// the user knows them by, sorted; the picker's search, "Nobody", Enter and
// clicks, headless.
#include "ui/tasks/assignee_picker.hpp"

#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"

namespace tarnwick::tasks {
namespace {

namespace kit = ui::kit;
using People = std::vector<std::pair<std::string, std::string>>;

// Members and contacts carry a number while present people carry a text id, so the same person is
// 2 here and \"db-2\" there. The lists can be merged only once both have the same form.
protocol::MemberInfo member(std::int32_t id, std::string name) {
    protocol::MemberInfo m;
    m.id = id;
    m.name = std::move(name);
    return m;
}

protocol::UserData present(std::string id, std::string name) {
    protocol::UserData u;
    u.id = std::move(id);
    u.name = std::move(name);
    return u;
}

// Without a nickname the contact goes by the plain name; with one, the nickname is what the user
// sees and searches.
protocol::ContactRow contact(std::int32_t user, std::string name, std::string status,
                             std::optional<std::string> nickname = std::nullopt) {
    protocol::ContactRow c;
    c.user_id = user;
    c.name = std::move(name);
    c.status = std::move(status);
    c.nickname = std::move(nickname);
    return c;
}

// Room 1, public and not Ada's; Ada (db-1, an administrator) is signed in.
void people_around(app::App& app, bool is_private) {
    protocol::RoomInfo room;
    room.id = 1;
    room.is_private = is_private;
    app.rooms = {room};
    app.view = app::View::room_of(1);
    // Member 7 has no name and must not appear in the list. Brook's small b is there to test the
    // sorting.
    app.members = {member(2, "brook Mendel"), member(1, "Ada Lovelace"), member(7, "")};
    // db-2 is also a member, under another name, and the member's name must win. The guest has no
    // db- id and is left out. db-8 differs from member 2 only in case but is another person, so
    // both stay.
    app.room_users = {present("db-2", "Brook (present)"), present("db-3", "Cyrus Vance"),
                      present("guest-5", "Guest"), present("db-8", "Brook mendel")};
    // Only accepted contacts count, so Eve is left out. Contact 2 is the member Brook again and
    // must not add a second row.
    app.contact_rows = {contact(4, "Dara Ito", "accepted", "Dee"), contact(5, "Eve Brown", "pending"),
                        contact(2, "Brook Mendel", "accepted")};
}

TEST(TaskPeople, MembersPresentPeopleAndContactsOnceEachSortedByName) {
    struct Case {
        const char* what;
        bool is_private;
        People people;
    };
    // Sorting ignores case: by bytes \"brook Mendel\" would come after \"Cyrus Vance\". In the
    // private room db-3 and db-8 drop out, while db-2 stays because he is a member and not merely
    // present.
    const Case cases[] = {
        {"public room", false,
         {{"db-1", "Ada Lovelace"}, {"db-2", "brook Mendel"}, {"db-8", "Brook mendel"}, {"db-3", "Cyrus Vance"},
          {"db-4", "Dee"}}},
        {"private room: present people who are neither members nor contacts are left out", true,
         {{"db-1", "Ada Lovelace"}, {"db-2", "brook Mendel"}, {"db-4", "Dee"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new harness for each case, so that nothing from the public room reaches the private
        // one.
        test::AppHarness h{test::SignedIn::ada};
        people_around(h.app, c.is_private);
        const Ctx ctx = Ctx::of(h.app);
        EXPECT_EQ(ctx.people, c.people);
        EXPECT_TRUE(ctx.admin);
        EXPECT_FALSE(ctx.room_owner);
        EXPECT_EQ(ctx.me, "db-1");
    }
}

TEST(TaskPeople, ANameComesFromThePeopleThenTheFallbackThenSomeone) {
    test::AppHarness h{test::SignedIn::ada};
    people_around(h.app, false);
    const Ctx ctx = Ctx::of(h.app);
    // The list wins over the fallback, so the nickname shows even though the caller passes the
    // contact's real name. An empty fallback and a missing one are different cases with different
    // words.
    EXPECT_EQ(ctx.person("db-4", "Dara Ito"), "Dee");
    EXPECT_EQ(ctx.person("db-99", "Zoe"), "Zoe");
    EXPECT_EQ(ctx.person("db-99", ""), "Deleted user") << "the service names nobody for a deleted account";
    EXPECT_EQ(ctx.person("db-99", std::nullopt), "someone");
}

// Acts only pile up here and nobody carries them out, so the task stays as it is until a test
// changes it in the service's place.
struct AssigneePicker : ::testing::Test {
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{900, 700}};
    protocol::TaskItem task;
    Acts acts;
    void SetUp() override {
        people_around(h.app, false);
        task.id = 42;
        d.set_screen([this] {
            // The context is rebuilt in each frame, as the people may change. Chip and popup share
            // h.app.tasks, which carries the picker's state between them; only the popup is given
            // acts to fill.
            const Ctx ctx = Ctx::of(h.app);
            kit::begin_screen(kit::id_of("screen"));
            kit::space(40);
            assignee_chip(task, h.app.tasks, ctx);
            kit::end_screen();
            assignee_popup(task, h.app.tasks, ctx, acts);
        });
        d.frames(2);
    }
    void open() {
        // The chip reads \"Assign\" only while the task has no assignee, so this helper works for
        // an unassigned task alone. The \"Nobody\" row shows that the list is really up.
        ASSERT_TRUE(d.click("Assign"));
        d.frames(3);
        ASSERT_TRUE(d.find("Nobody")) << "the picker did not open";
    }
    std::vector<std::string> rows() const {
        // Labels in the order drawn, so comparing them checks the sorting as well as the filter.
        std::vector<std::string> out;
        for (const auto& e : kit::widget_log())
            if (e.role == kit::Role::MenuItem) out.push_back(e.label);
        return out;
    }
    std::vector<std::string> assigned() const {
        std::vector<std::string> out;
        // Writes each assignment as task and user, such as \"42:db-2\", and passes over acts of
        // other kinds.
        for (const auto& a : acts)
            if (auto* x = std::get_if<Act::Assign>(&a.kind)) out.push_back(std::to_string(x->task) + ":" + x->user);
        return out;
    }
};

TEST_F(AssigneePicker, ListsNobodyAndEveryoneThenFiltersByPartOfAName) {
    open();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Nobody", "Ada Lovelace", "brook Mendel", "Brook mendel",
                                                "Cyrus Vance", "Dee"}));
    // No click comes first, so the search must have the focus when the picker opens. \"RO\"
    // matches inside \"brook\", and \"Nobody\" goes away as well once there is a search.
    d.type_text("RO");  // members and present people alike, in any case
    d.frames(2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"brook Mendel", "Brook mendel"}));
    // Two presses take \"RO\" out again, so the search is \"ee\" and not \"ROee\".
    d.press(ImGuiKey_Backspace);
    d.press(ImGuiKey_Backspace);
    d.type_text("ee");  // a contact, by the nickname the user gave
    d.frames(2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Dee"}));
    d.type_text("zz");
    d.frames(2);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(d.find("Nobody here by that name."));
    d.press(ImGuiKey_Enter);
    d.frames(2);
    EXPECT_TRUE(assigned().empty());
    EXPECT_TRUE(d.find("Nobody here by that name.")) << "Enter without a match closed the picker";
}

TEST_F(AssigneePicker, EnterTakesTheFirstMatchAndAClickTakesItsRow) {
    open();
    d.type_text("brook");
    d.frames(2);
    // Both Brooks match; Enter must take the upper row, which is db-2.
    d.press(ImGuiKey_Enter);
    d.frames(2);
    EXPECT_EQ(assigned(), (std::vector<std::string>{"42:db-2"}));
    EXPECT_FALSE(d.find("Nobody here by that name.") || d.find("Cyrus Vance")) << "the picker stays open";

    // Plays the service's answer. It spells the name \"Brook Mendel\", but the chip is then found
    // as \"brook Mendel\", the name from the people list.
    task.assignee_id = "db-2";
    task.assignee_name = "Brook Mendel";
    acts.clear();
    d.frames(2);
    ASSERT_TRUE(d.click("brook Mendel")) << "the chip does not show the assignee";
    d.frames(3);
    // The search still held \"brook\" from the first time; left in place it would hide the row for
    // Cyrus.
    EXPECT_TRUE(h.app.tasks.assign_query.empty()) << "opening the picker keeps the last search";
    ASSERT_TRUE(d.click("Cyrus Vance"));
    d.frames(2);
    EXPECT_EQ(assigned(), (std::vector<std::string>{"42:db-3"}));
}

TEST_F(AssigneePicker, ChoosingTheCurrentAssigneeSendsNothing) {
    open();
    // Nobody is already the current choice, so no act goes out, yet the picker closes: open() can
    // find the \"Assign\" chip again.
    ASSERT_TRUE(d.click("Nobody"));
    d.frames(2);
    EXPECT_TRUE(assigned().empty()) << "nobody for an unassigned task";
    open();
    // A real change along the same path does send, so the empty result before was not a dead
    // click.
    ASSERT_TRUE(d.click("Dee"));
    d.frames(2);
    EXPECT_EQ(assigned(), (std::vector<std::string>{"42:db-4"}));
}

}  // namespace
}  // namespace tarnwick::tasks
