// One list in the panel: who may rename and delete it, the rename editor,
// the delete confirmation and the "Add a task…" field. Headless.
#include "ui/tasks/list_view.hpp"

#include <gtest/gtest.h>

#include "task_views_fixture.hpp"

namespace tarnwick::tasks {
namespace {

namespace kit = ui::kit;
using testing::kinds;

// Checks the rule for managing a list as a plain function, then the drawn list that relies on it.
// The drawn tests act as db-2, who created the sample list, so the rename and delete controls are
// present until a test changes ctx.me. Open editors, confirmations and drafts live in tasks, while
// requests gather in acts and are not carried out, so the list keeps its old content after a
// rename or an add. Each click or key press needs a frame before its effect can be checked.
TEST(TaskListRights, AdministratorsTheRoomOwnerAndTheCreatorMayManageAList) {
    struct Case {
        const char* what;
        bool admin, owner;
        std::string me;
        std::optional<std::string> created_by;
        bool may;
    };
    // Being an administrator, the room's owner or the creator is enough by itself. With no creator
    // recorded an ordinary member gets nothing, while an administrator still may manage the list.
    // Ids must match exactly, so "DB-2" is not "db-2".
    const Case cases[] = {
        {"creator", false, false, "db-2", "db-2", true},
        {"someone else", false, false, "db-3", "db-2", false},
        {"administrator", true, false, "db-3", "db-2", true},
        {"room owner", false, true, "db-3", "db-2", true},
        {"no creator recorded", false, false, "db-2", std::nullopt, false},
        {"no creator, administrator", true, false, "db-2", std::nullopt, true},
        {"not yet known who I am", false, false, "", std::string(""), false},
        {"ids compared byte for byte", false, false, "DB-2", "db-2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ctx ctx;
        ctx.admin = c.admin;
        ctx.room_owner = c.owner;
        ctx.me = c.me;
        protocol::TaskList l = testing::release_list();
        l.created_by = c.created_by;
        EXPECT_EQ(may_manage(l, ctx), c.may);
    }
}

struct ListView : ::testing::Test {
    test::Driver d{{420, 700}};
    protocol::TaskList list = testing::release_list();
    Tasks tasks;
    Ctx ctx;
    Acts acts;
    void SetUp() override {
        ctx.me = "db-2";
        d.set_screen([this] {
            kit::begin_screen(kit::id_of("screen"));
            list_view(list, tasks, acts, ctx);
            kit::end_screen();
        });
        d.frames(2);
    }
};

TEST_F(ListView, ShowsTheTitleTheDoneCountTheTasksAndTheAddField) {
    EXPECT_TRUE(d.find("Release 2.4"));
    // Only task 12 has the status "done"; the blocked task 13 counts towards the three but not
    // towards the one.
    EXPECT_TRUE(d.find("1/3"));
    for (const char* t : {"Write notes", "Tag build", "Sign off"}) EXPECT_TRUE(d.find(t)) << t;
    EXPECT_TRUE(d.find(pair_id("add-task", list.id)));
    list.items.clear();
    d.frames(2);
    EXPECT_TRUE(d.find("0/0"));
}

TEST_F(ListView, OthersSeeNoRenameOrDeleteAndTheTitleKeepsItsWidth) {
    ASSERT_TRUE(d.find("Rename") && d.find("Delete list"));
    // Kept as a plain number before ctx.me changes, since the frames that follow lay the title out
    // anew.
    const float managed = d.find("Release 2.4")->rect.GetWidth();
    ctx.me = "db-3";
    d.frames(2);
    EXPECT_FALSE(d.find("Rename") || d.find("Delete list"));
    // Without the two controls the title gains the 60 points they occupied, give or take half a
    // point for rounding.
    EXPECT_NEAR(d.find("Release 2.4")->rect.GetWidth(), managed + 60, 0.5f);
}

TEST_F(ListView, RenameFocusesItsFieldKeepsABlankTitleOpenAndSendsTheTitle) {
    ASSERT_TRUE(d.click("Rename"));
    d.frames(2);
    const auto* field = d.find(pair_id("rename-list", list.id));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->focused);
    EXPECT_EQ(field->value, "Release 2.4");
    // Selects the whole old title first, so the blanks replace it; typed without this they would
    // only be added to "Release 2.4" and the title would not be blank.
    d.press(ImGuiKey_A, kit::k_command);
    d.type_text("  ");
    d.frames(1);
    ASSERT_TRUE(d.click("Save"));
    d.frames(1);
    EXPECT_TRUE(tasks.renaming);
    EXPECT_TRUE(acts.empty());
    ASSERT_TRUE(d.click(pair_id("rename-list", list.id)));
    d.press(ImGuiKey_A, kit::k_command);
    d.type_text("Release 2.5");
    d.frames(1);
    // The state follows the field as it is typed in, before Save is clicked.
    EXPECT_EQ(tasks.renaming->second, "Release 2.5");
    ASSERT_TRUE(d.click("Save"));
    d.frames(1);
    EXPECT_EQ(kinds(acts), (std::vector<std::string>{"rename 7 Release 2.5"}));
    EXPECT_FALSE(tasks.renaming);
    EXPECT_EQ(list.title, "Release 2.4") << "the title changes only when the service answers";
}

TEST_F(ListView, DeleteAsksFirst) {
    ASSERT_TRUE(d.click("Delete list"));
    d.frames(1);
    ASSERT_TRUE(d.find("Delete this list and all its tasks?"));
    ASSERT_TRUE(d.click("Cancel"));
    d.frames(1);
    EXPECT_FALSE(d.find("Delete this list and all its tasks?"));
    ASSERT_TRUE(d.click("Delete list"));
    d.frames(1);
    // A plain search for "Delete" could hit a task bin's hover text, so the button is picked by
    // its overlap in height with the question's line.
    ASSERT_TRUE(testing::click_beside(d, "Delete this list and all its tasks?", "Delete"));
    d.frames(1);
    // A single entry also shows that the earlier Cancel sent nothing.
    EXPECT_EQ(kinds(acts), (std::vector<std::string>{"delete list 7"}));
    EXPECT_FALSE(tasks.confirm_list);
}

TEST_F(ListView, TheAddFieldSendsWithEnterOrItsButtonAndNeverABlankText) {
    const kit::Id field = pair_id("add-task", list.id);
    ASSERT_TRUE(d.click(field));
    d.type_text("   ");
    d.frames(1);
    EXPECT_FALSE(d.find("Add")) << "a button for a blank text";
    d.press(ImGuiKey_Enter);
    d.frames(1);
    EXPECT_TRUE(acts.empty());
    // Enter left the three blanks in the field, so this text is added behind them, and the request
    // carries them too: "add 7", one space from kinds, then three blanks and "Ship it".
    d.type_text("Ship it");
    d.frames(1);
    d.press(ImGuiKey_Enter);
    d.frames(1);
    EXPECT_EQ(kinds(acts), (std::vector<std::string>{"add 7    Ship it"}));
    EXPECT_TRUE(d.find(field)->focused) << "Enter took the focus away";
    // Sending does not empty the field, so the button can send the same text once more; clearing
    // acts keeps the two requests apart.
    acts.clear();
    ASSERT_TRUE(d.click("Add"));
    d.frames(2);
    EXPECT_EQ(kinds(acts), (std::vector<std::string>{"add 7    Ship it"}));
    EXPECT_TRUE(d.find(field)->focused) << "the button kept the focus";
    // While the text is on its way it is not sent again.
    acts.clear();
    // Nothing in this fixture carries out the collected actions, so the draft has not been marked
    // as sent so far, which is why Enter and the button could both send it. This call sets that
    // mark for list 7, and Enter then adds no request.
    tasks.send_draft(Draft::AddTask, list.id, tasks.add_drafts[list.id]);
    d.press(ImGuiKey_Enter);
    d.frames(1);
    EXPECT_TRUE(acts.empty());
}

}  // namespace
}  // namespace tarnwick::tasks
