// The assignee picker in a real window, open over a task's row, in two
// palettes, wide and narrow (task-picker-<palette>-<size>.png): everyone
// with "Nobody" first, and a search by part of a name.
#include <gtest/gtest.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <array>
#include <tuple>
#include <imgui.h>

#include "app/app.hpp"
#include "shell/shell.hpp"
#include "support/router_frame.hpp"
#include "support/screenshot.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "kit/cards.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "kit/widget_log.hpp"
#include "ui/tasks/assignee_picker.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

// Opens the assignee picker with a real click, reads its rows from the widget log, types a search,
// checks painted colours in the saved pictures and closes it with Escape. The people come from
// three places in the state (room members, room users and contacts), so the expected rows also
// show that the picker merges them. One window and its ImGui state serve every palette and size,
// while the app state and the frame are new each time. Each round therefore has to leave the
// picker closed for the next.
void people(app::App& s) {
    test::sign_in_ada(s);
    s.me->id = 1;
    protocol::RoomInfo room;
    room.id = 1;
    room.name = "General";
    s.rooms = {room};
    s.view = app::View::room_of(1);
    for (auto [id, name] : {std::pair{1, "Ada Lovelace"}, {2, "Brook Mendel"}, {5, "Bram Okafor"}}) {
        protocol::MemberInfo m;
        m.id = id;
        m.name = name;
        s.members.push_back(m);
    }
    protocol::UserData cyrus;
    cyrus.id = "db-3";
    cyrus.name = "Cyrus Vance";
    s.room_users = {cyrus};
    protocol::ContactRow dara;
    dara.user_id = 4;
    dara.name = "Dara Ito";
    dara.nickname = "Dara (book club)";
    dara.status = "accepted";
    s.contact_rows = {dara};
}

// A task's row as the task pane shows it, with the chip in its status line.
struct PickerFrame final : shell::Application {
    app::App& state;
    protocol::TaskItem task;
    // Handed to the popup in each frame; the test expects it to be still empty after the picker
    // was opened, searched and closed.
    tasks::Acts acts;
    explicit PickerFrame(app::App& s) : state(s) {
        task.id = 7;
        task.text = "Book the ferry for Saturday morning";
        task.assignee_id = "db-2";
        task.assignee_name = "Brook Mendel";
    }
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        const tasks::Ctx ctx = tasks::Ctx::of(state);
        const theme::Palette& p = theme::active();
        // The palette's own window under everything, as the app paints it.
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, size, kit::to_draw(p.window_bg));
        kit::begin_screen(kit::id_of("screen"));
        kit::Frame f;
        f.margin = kit::Margin::all(24);
        kit::begin_central(kit::id_of("picker-page"), f);
        kit::begin_row(kit::id_of("task-row"), kit::RowLayout::LeftToRight, {.spacing = 10});
        tasks::check(kit::id_of("check"), task.status, 20, task.text);
        // The width is read after the check has been placed, so the text gets what is left of the
        // row, up to 360.
        kit::wrapped_label(task.text, p.text, 14, std::min(360.f, kit::available().x), 400);
        kit::end_row();
        kit::space(10);
        tasks::assignee_chip(task, state.tasks, ctx);
        kit::end_central();
        kit::end_screen();
        // Called after the screen has ended, outside the row and panel layout above, with the same
        // task and store as the chip that opens it.
        tasks::assignee_popup(task, state.tasks, ctx, acts);
    }
};

// Moves the real cursor as well as queueing the position for ImGui, so the two agree while frames
// run. Move, press and release each get a frame of their own: the chip is hovered before the
// button goes down, and the click is complete before the last frames show its result.
void click_at(shell::Shell& shell, PickerFrame& frame, ImVec2 at) {
    ImGuiIO& io = ImGui::GetIO();
    glfwSetCursorPos(shell.window(), at.x, at.y);
    io.AddMousePosEvent(at.x, at.y);
    shell.frame(frame);
    io.AddMouseButtonEvent(0, true);
    shell.frame(frame);
    io.AddMouseButtonEvent(0, false);
    for (int i = 0; i < 3; ++i) shell.frame(frame);
}

// Copies the labels of the menu items in log order. The picker's rows are the only menu items
// expected here, so an empty result also serves as the sign that it is closed.
std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const auto& e : kit::widget_log())
        if (e.role == kit::Role::MenuItem) out.push_back(e.label);
    return out;
}

TEST(TaskPickerScreenshots, EveryPaletteWideAndNarrow) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    const char* names[] = {"midnight", "light", "graphite", "paper"};
    for (std::uint8_t palette = 0; palette < 4; ++palette)
        for (const auto& [w, h, size] : {std::tuple{1180, 780, "wide"}, std::tuple{560, 460, "narrow"}}) {
            theme::ACTIVE = palette;
            theme::apply_visuals();
            glfwSetWindowSize(shell->window(), w, h);
            app::App state;
            people(state);
            PickerFrame frame(state);
            // A window resize may take effect some frames later, so frames run until ImGui reports
            // the new width, 60 at most. Only the width is compared, which is enough because the
            // two sizes differ in it.
            for (int i = 0; i < 60 && ImGui::GetIO().DisplaySize.x != static_cast<float>(w); ++i) shell->frame(frame);
            for (int i = 0; i < 3; ++i) shell->frame(frame);
            // Points into the widget log, so its centre is taken before click_at draws another
            // frame.
            const kit::WidgetEntry* chip = nullptr;
            for (const auto& e : kit::widget_log())
                if (e.label == "Brook Mendel" && e.role == kit::Role::Button) chip = &e;
            ASSERT_TRUE(chip) << "no assignee chip";
            click_at(*shell, frame, chip->rect.GetCenter());
            // The rows come in name order, not in the order people() added them (Brook before
            // Bram), and Dara appears under the nickname instead of "Dara Ito".
            EXPECT_EQ(rows(), (std::vector<std::string>{"Nobody", "Ada Lovelace", "Bram Okafor", "Brook Mendel",
                                                        "Cyrus Vance", "Dara (book club)"}));
            const std::string base = std::string("task-picker-") + names[palette] + "-" + size;
            for (const char* query : {"", "br"}) {
                // The test never clicks the search field, so typed text reaches it only if the
                // open picker already has the keyboard focus.
                ImGui::GetIO().AddInputCharactersUTF8(query);
                for (int i = 0; i < 7; ++i) shell->frame(frame, i < 6);
                int pw = 0, ph = 0;
                auto px = shell->read_pixels(pw, ph);
                const std::string name = base + (*query ? "-search" : "");
                EXPECT_TRUE(test::write_png(test::screenshot_dir() + "/" + name + ".png", px, pw, ph, error)) << error;
                // The popup is painted in its own fill over the window's: inside
                // the list's right margin, level with its first row, and right of it.
                const kit::WidgetEntry* first = nullptr;
                // Keeps the first match, the topmost row: "Nobody" in the full list, "Bram Okafor"
                // after "br".
                for (const auto& e : kit::widget_log())
                    if (!first && e.role == kit::Role::MenuItem) first = &e;
                ASSERT_TRUE(first) << name << ": no rows";
                const float y = first->rect.GetCenter().y;
                const theme::Palette& p = theme::active();
                // Two points at the height of that row: 2 to the right of its edge has to be the
                // popup's fill, 200 to the right the window's. Each channel may be off by 12.
                for (const auto& [x, want, what] : {std::tuple{first->rect.Max.x + 2, p.popup_bg, "popup"},
                                                    std::tuple{first->rect.Max.x + 200, p.window_bg, "window"}}) {
                    const auto seen = test::pixel_at(test::screenshot_dir() + "/" + name + ".png", x, y);
                    ASSERT_TRUE(seen);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR((*seen)[c], (std::array<int, 3>{want.r, want.g, want.b})[c], 12)
                            << name << ": the " << what << "'s fill, channel " << c;
                }
                shell->frame(frame);
            }
            // "br" matches the start of Bram and Brook; "Nobody" is filtered out like any other
            // row without it.
            EXPECT_EQ(rows(), (std::vector<std::string>{"Bram Okafor", "Brook Mendel"})) << base;
            // Escape closes it, so the next size starts from a closed picker.
            ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
            shell->frame(frame);
            // Without the release ImGui would hold Escape as still down, and the press in the next
            // round would not count as a new one.
            ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
            for (int i = 0; i < 3; ++i) shell->frame(frame);
            EXPECT_TRUE(rows().empty()) << "Escape left the picker open";
            EXPECT_TRUE(frame.acts.empty()) << "looking through the picker assigned someone";
        }
}

}  // namespace
}  // namespace tarnwick
