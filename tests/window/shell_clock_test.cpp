// The window's frame clock: the logic, which runs before the toolkit's new
// frame, and the screens read one time in a frame. A deadline the logic sets
// (a notice's 4 s) would otherwise start from the last frame, however long
// ago the window last drew.
#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "theme/theme.hpp"

namespace tarnwick {
namespace {

struct ClockReader final : shell::Application {
    shell::WindowContext* ctx = nullptr;
    std::vector<double> in_logic, in_screens, ctx_in_screens;
    void logic(shell::Shell&) override { in_logic.push_back(ctx->time()); }
    void ui(shell::Shell&) override {
        in_screens.push_back(ImGui::GetTime());
        ctx_in_screens.push_back(ctx->time());
    }
};

TEST(ShellClock, TheLogicAndTheScreensOfAFrameReadOneTime) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    shell::WindowContext ctx(*shell);
    ClockReader app;
    app.ctx = &ctx;
    for (int i = 0; i < 6; ++i) shell->frame(app, /*present=*/false);
    ASSERT_EQ(app.in_logic.size(), 6u);
    ASSERT_EQ(app.in_screens.size(), 6u);
    for (size_t i = 0; i < app.in_logic.size(); ++i) {
        EXPECT_EQ(app.in_logic[i], app.in_screens[i]) << "frame " << i;
        EXPECT_EQ(app.ctx_in_screens[i], app.in_screens[i]) << "frame " << i;
        if (i > 0) {
            EXPECT_GT(app.in_logic[i], app.in_logic[i - 1]) << "frame " << i;
        }
    }
}

}  // namespace
}  // namespace tarnwick
