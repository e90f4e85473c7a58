// The screen router in a real window: the toast over the signed-in screen
// (and gone once its time is up), and the signed-in placeholder. Screenshots go to the screenshot folder.
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "support/router_frame.hpp"
#include "support/screenshot.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick {
namespace {

// `px` holds four bytes a pixel, row after row from the top, so its size is w * h * 4.
struct Shot {
    std::vector<unsigned char> px;
    int w = 0, h = 0;
};

Shot draw(shell::Shell& shell, app::App& state, const std::string& name) {
    test::RouterFrame router(state, shell);
    // ImGui lays out some things from the frame before, so one frame isn't enough. The third is
    // drawn but not presented, and the pixels are read back after it.
    for (int i = 0; i < 3; ++i) shell.frame(router, /*present=*/i < 2);
    Shot s;
    s.px = shell.read_pixels(s.w, s.h);
    std::string error;
    EXPECT_TRUE(test::write_png(test::screenshot_dir() + "/" + name + ".png", s.px, s.w, s.h, error)) << error;
    return s;
}

// Pixels that differ between two shots within the bottom `rows` rows.
int differing_at_bottom(const Shot& a, const Shot& b, int rows) {
    int n = 0;
    // Both shots must have the same size and `rows` must not exceed the height; `rows` equal to
    // the height compares the whole picture.
    for (int y = a.h - rows; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            // In a picture 1000 wide, x 3 in row 2 starts at byte (2 * 1000 + 3) * 4 = 8012. The
            // fourth byte, alpha, isn't compared.
            std::size_t i = (static_cast<std::size_t>(y) * a.w + x) * 4;
            if (a.px[i] != b.px[i] || a.px[i + 1] != b.px[i + 1] || a.px[i + 2] != b.px[i + 2]) ++n;
        }
    return n;
}

TEST(Screens, TheToastOverTheSignedInScreenUntilItsTimeIsUp) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    app::App state;
    state.token = "t";
    protocol::UserInfo me;
    me.name = "Ada Lovelace";
    me.username = "ada";
    state.me = me;
    auto plain = draw(*shell, state, "signed-in-plain");
    EXPECT_GT(test::distinct_colours(plain.px), 8) << "nothing is drawn";

    // A minute ahead on ImGui's clock, so the toast doesn't run out while its frames are drawn.
    state.toast = app::Toast{"Could not reach the server: connection refused", ImGui::GetTime() + 60, true};
    auto with_notice = draw(*shell, state, "signed-in-toast");
    // The box: centred, its bottom edge 132 points above the window's.
    const ui::kit::WidgetEntry* box = nullptr;
    for (const auto& e : ui::kit::widget_log())
        if (e.label == "Could not reach the server: connection refused") box = &e;
    ASSERT_TRUE(box) << "no toast drawn";
    // The box is in points and the height in pixels, so this needs one pixel a point: at 780 high
    // the edge lies at 648.
    EXPECT_FLOAT_EQ(box->rect.Max.y, static_cast<float>(plain.h) - 132);
    EXPECT_NEAR(box->rect.GetCenter().x, plain.w / 2.f, 1.f);
    // 180 rows reach 48 above the box's bottom edge.
    EXPECT_GT(differing_at_bottom(plain, with_notice, 180), 500) << "the toast is not painted";
    state.toast->until = ImGui::GetTime() - 0.01;
    auto expired = draw(*shell, state, "signed-in-toast-expired");
    // The whole picture must match the first one to the pixel, not just the toast's area.
    EXPECT_EQ(differing_at_bottom(plain, expired, plain.h), 0);
    EXPECT_FALSE(state.toast) << "an expired toast is cleared";
}

TEST(Screens, SignedInPlaceholder) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    app::App state;
    state.token = "t";
    protocol::UserInfo me;
    me.name = "Ada Lovelace";
    state.me = me;
    auto shot = draw(*shell, state, "signed-in");
    // A single flat colour would count as 1, so this asks for something drawn on the background.
    EXPECT_GT(test::distinct_colours(shot.px), 4);
}

}  // namespace
}  // namespace tarnwick
