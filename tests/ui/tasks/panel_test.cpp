// The task panel: its count line, the empty state, the new-list form in
// place of "New list", the Close button of wide windows, and a list's
// changes reaching the service. Headless, on the whole application state.
#include "ui/tasks/panel.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "support/app_harness.hpp"
#include "task_views_fixture.hpp"

namespace tarnwick::tasks {
namespace {

namespace kit = ui::kit;

// Checks the panel's summary line as a plain function, then the panel itself on a whole
// application signed in through the harness. A drawn test has to call show first, because it
// creates the driver as well as putting the application in room 1 with the panel open. Lists are
// handed in through tasks.loaded, and the effects of clicks are read from the application's state
// or from the REST calls the harness has recorded.
TEST(TaskCounts, TheLineNamesOpenAndStuckTasks) {
    using testing::task;
    struct Case {
        const char* what;
        std::vector<protocol::TaskItem> items;
        std::string line;
    };
    // Only the exact words "done" and "blocked" are set apart. In the third case "open", "Done"
    // and "later" all count as open and the exact "done" does not, which gives 3. Stuck tasks are
    // not counted as open too, so two blocked and one done give "0 open · 2 stuck".
    const Case cases[] = {
        {"no task", {}, "Nothing yet"},
        {"all done", {task(1, "a", "done"), task(2, "b", "done")}, "All done"},
        {"open only; other words count as open", {task(1, "a"), task(2, "b", "Done"), task(3, "c", "later"), task(4, "d", "done")}, "3 open"},
        {"stuck", {task(1, "a", "blocked"), task(2, "b", "blocked"), task(3, "c", "done")}, "0 open · 2 stuck"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tasks t;
        protocol::TaskList l;
        l.items = c.items;
        // The list is there even when it has no tasks, so "Nothing yet" depends on the tasks and
        // not on the number of lists.
        t.lists = {l};
        EXPECT_EQ(counts_line(t), c.line);
    }
}

struct TaskPanel : ::testing::Test {
    test::AppHarness h{test::SignedIn::ada};
    // Held by pointer because the window's size differs between tests and is known only when show
    // is called.
    std::unique_ptr<test::Driver> d;
    void show(ImVec2 size) {
        protocol::RoomInfo room;
        room.id = 1;
        h.app.rooms = {room};
        h.app.view = app::View::room_of(1);
        // Ties the task state to room 1, the same id the tests pass to loaded.
        h.app.tasks.reset_for(1);
        h.app.tasks_open = true;
        d = std::make_unique<test::Driver>(size);
        d->set_screen([this] {
            kit::begin_screen(kit::id_of("screen"));
            panel(h.app, true);
            kit::end_screen();
        });
        d->frames(2);
    }
};

TEST_F(TaskPanel, AnEmptyRoomShowsTheEmptyStateUntilTheFormOpens) {
    show({900, 700});
    EXPECT_TRUE(d->find("Nothing yet"));
    EXPECT_TRUE(d->find("No task lists in this room yet"));
    EXPECT_TRUE(d->find("Close"));
    ASSERT_TRUE(d->click("New list"));
    d->frames(2);
    EXPECT_FALSE(d->find("No task lists in this room yet"));
    EXPECT_FALSE(d->find("New list")) << "the header still offers a form that is open";
    EXPECT_TRUE(d->find("Create list"));
    ASSERT_TRUE(d->click("Close"));
    d->frames(1);
    EXPECT_FALSE(h.app.tasks_open);
}

TEST_F(TaskPanel, ANarrowWindowHasNoCloseButton) {
    // Together with the 900 wide windows above, this fixes one width on either side of the limit,
    // not the limit itself.
    show({480, 700});
    EXPECT_TRUE(d->find("New list"));
    EXPECT_FALSE(d->find("Close"));
}

TEST_F(TaskPanel, ListsAreDrawnAndTheirChangesSent) {
    show({900, 700});
    h.app.tasks.loaded(1, {testing::release_list()});
    d->frames(2);
    EXPECT_TRUE(d->find("Release 2.4"));
    // Task 11 is open, 13 is blocked and 12 is done, so the last one appears in neither number.
    EXPECT_TRUE(d->find("1 open · 1 stuck"));
    EXPECT_FALSE(d->find("No task lists in this room yet"));
    ASSERT_TRUE(d->click(pair_id("task-check", 11)));
    d->frames(1);
    const auto toggles = h.rest_ops<net::Rest::UpdateTask>();
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0].item_id, 11);
}

// Lists and tasks out of view are not laid out, and a list asked for is
// scrolled to and drawn.
TEST_F(TaskPanel, OnlyWhatIsInViewIsDrawnAndAListAskedForComesIntoView) {
    show({900, 500});
    std::vector<protocol::TaskList> lists;
    for (int l = 0; l < 30; ++l) {
        protocol::TaskList list = testing::release_list();
        // Ids run from 100 to 129, so "List 29" is the 129 asked for below.
        list.id = 100 + l;
        list.title = "List " + std::to_string(l);
        for (auto& item : list.items) {
            // Widget ids are built from task ids, so copies of the same three tasks must not share
            // them: list 0 starts at 1011 and list 29 at 30011.
            item.id += 1000 * (l + 1);
            // The number makes each text unique, so a search tells the first list's tasks from the
            // last one's.
            item.text += " " + std::to_string(l);
        }
        lists.push_back(std::move(list));
    }
    h.app.tasks.loaded(1, std::move(lists));
    d->frames(3);
    EXPECT_TRUE(d->find("List 0"));
    EXPECT_TRUE(d->find("Write notes 0"));
    EXPECT_FALSE(d->find("List 29")) << "a list far out of view was laid out";
    EXPECT_FALSE(d->find("Write notes 29"));
    h.app.tasks.focus_list = 129;
    d->frames(3);
    EXPECT_TRUE(d->find("List 29")) << "the list asked for did not come into view";
    EXPECT_TRUE(d->find("Write notes 29"));
    // The first list has been scrolled out, so its tasks are no longer drawn either.
    EXPECT_FALSE(d->find("Write notes 0"));
}

}  // namespace
}  // namespace tarnwick::tasks
