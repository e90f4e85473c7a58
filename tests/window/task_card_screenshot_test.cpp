// Task-list posts in a room in two palettes, as screenshots under the
// screenshot folder (task-card-<palette>.png): a list the room holds, an
// own post flush right, and a list the room no longer has.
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

// Renders one room with two task-list posts in a real shell window, once for each of two palettes,
// and saves each result as a PNG. The posts and the room state are built by hand, then a router
// frame draws that state through the shell. The shell is shared by both passes while the app state
// is rebuilt, and the widget log is searched at the end of each pass for the text of both cards.
app::Msg post(std::string id, std::string sender, std::string name, std::string title, std::int32_t list) {
    app::Msg m;
    m.id = std::move(id);
    m.sender_id = std::move(sender);
    m.sender_name = std::move(name);
    m.mine = m.sender_id == "db-1";
    m.text = std::move(title);
    m.day = "2024-03-05";
    m.time = "09:41";
    m.task_list = list;
    return m;
}

void prepare(app::App& s) {
    test::sign_in_ada(s);
    protocol::RoomInfo general;
    general.id = 1;
    general.name = "General";
    s.rooms.push_back(general);
    s.view = app::View::room_of(1);
    protocol::TaskList trip;
    trip.id = 4;
    trip.room_id = 1;
    trip.title = "Trip to the coast";
    for (const char* t : {"Book the train", "Pack the tent", "Ask about the ferry times on Sunday"}) {
        protocol::TaskItem i;
        i.text = t;
        trip.items.push_back(i);
    }
    s.tasks.lists = {trip};
    s.tasks.room = 1;
    s.tasks.loaded_for = 1;
    // Post "a" names list 4, which is the trip above. Post "b" names list 5, which is not in
    // s.tasks.lists, so its card has to show the deleted text.
    s.room_msgs = {post("a", "db-2", "Brook Mendel", "Trip to the coast", 4),
                   post("b", "db-1", "Ada Lovelace", "Groceries", 5)};
    s.jump_bottom = true;
}

TEST(TaskCardScreenshots, TwoPalettes) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    const char* names[] = {"midnight", "light"};
    // The index selects the palette and the file name together, so names must stay in the theme's
    // palette order.
    for (std::uint8_t palette = 0; palette < 2; ++palette) {
        theme::ACTIVE = palette;
        theme::apply_visuals();
        // A fresh state for each palette, since prepare appends the room and would add General
        // twice.
        app::App state;
        prepare(state);
        test::RouterFrame router(state, *shell);
        // Frames 0 to 6 are presented and frame 7 is not, so the pixels are read before that last
        // frame is swapped away.
        for (int i = 0; i < 8; ++i) shell->frame(router, /*present=*/i < 7);
        int w = 0, h = 0;
        auto px = shell->read_pixels(w, h);
        const std::string name = std::string("task-card-") + names[palette];
        EXPECT_TRUE(test::write_png(test::screenshot_dir() + "/" + name + ".png", px, w, h, error)) << error;
        bool trip = false, gone = false;
        for (const auto& e : ui::kit::widget_log()) {
            trip |= e.label == "Trip to the coast";
            gone |= e.label == "This task list was deleted.";
        }
        EXPECT_TRUE(trip && gone) << name;
    }
}

}  // namespace
}  // namespace tarnwick
