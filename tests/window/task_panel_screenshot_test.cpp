// The task panel beside a room with the release list, in two palettes, as
// screenshots under the screenshot folder (task-panel-<palette>.png).
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "support/router_frame.hpp"
#include "support/screenshot.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick {
namespace {

// Fills an app state by hand with a signed-in user, a room and a task list, draws it through the
// router in a real window, and saves one picture per palette. The helpers build the data; the test
// then draws eight frames, reads the pixels and searches the widget log for texts that show the
// panel was laid out. Both palettes share the window, while the state and the router are new for
// each.
protocol::TaskItem task(std::int32_t id, std::string text, std::string status) {
    protocol::TaskItem i;
    i.id = id;
    i.list_id = 3;
    i.text = std::move(text);
    i.status = std::move(status);
    return i;
}

void prepare(app::App& s) {
    test::sign_in_ada(s);
    protocol::RoomInfo general;
    general.id = 1;
    general.name = "General";
    s.rooms.push_back(general);
    s.view = app::View::room_of(1);
    protocol::TaskList release;
    release.id = 3;
    release.room_id = 1;
    release.title = "Release 2.4";
    release.created_by = "db-1";  // Ada made it: rename and delete show
    release.items = {task(31, "Write the release notes", "done"), task(32, "Tag the build", "open"),
                     task(33, "Sign off with the support team before Friday", "blocked"),
                     task(34, "Update the download page", "open")};
    release.items[1].assignee_id = "db-2";
    release.items[1].assignee_name = "Brook Mendel";
    release.items[1].comment_count = 2;
    release.items[2].note = "Waiting for the last crash reports";
    // The list's room, the task store's room and the room in view are all 1, and the draft below
    // is keyed by the list's id 3, so these ids have to change together.
    s.tasks.lists = {release};
    s.tasks.room = 1;
    s.tasks.loaded_for = 1;
    s.tasks.add_drafts[3] = "Announce it";
    s.tasks_open = true;
}

TEST(TaskPanelScreenshots, TwoPalettes) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    const char* names[] = {"midnight", "light"};
    for (std::uint8_t palette = 0; palette < 2; ++palette) {
        theme::ACTIVE = palette;
        theme::apply_visuals();
        app::App state;
        prepare(state);
        test::RouterFrame router(state, *shell);
        // Seven frames are presented; the eighth is drawn without being presented, and its pixels
        // are read straight after.
        for (int i = 0; i < 8; ++i) shell->frame(router, /*present=*/i < 7);
        int w = 0, h = 0;
        auto px = shell->read_pixels(w, h);
        const std::string name = std::string("task-panel-") + names[palette];
        EXPECT_TRUE(test::write_png(test::screenshot_dir() + "/" + name + ".png", px, w, h, error)) << error;
        bool title = false, counts = false, stuck = false;
        for (const auto& e : ui::kit::widget_log()) {
            title |= e.label == "Release 2.4";
            // Tasks 32 and 34 are open and 33 is blocked, which gives 2 and 1; the done task 31 is
            // in neither number.
            counts |= e.label == "2 open · 1 stuck";
            stuck |= e.label == "Waiting for the last crash reports";
        }
        EXPECT_TRUE(title && counts && stuck) << name;
    }
}

}  // namespace
}  // namespace tarnwick
