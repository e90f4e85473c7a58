/*
 * Opens a real window with the default options, draws the splash in it for three frames, then
 * checks both the pixels read back and the PNG written from them. Opening has to succeed first,
 * since the frames and the read-back go through that window.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/shell.hpp"
#include "support/screenshot.hpp"
#include "theme/theme.hpp"
#include "ui/splash/splash.hpp"

namespace tarnwick {
namespace {

struct SplashOnly final : shell::Application {
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override { ui::draw_splash(); }
};

TEST(Window, OpensAndDrawsTheSplash) {
    auto options = shell::default_options();
    EXPECT_EQ(options.title, "Tarnwick");
    EXPECT_EQ(options.width, 1180);
    EXPECT_EQ(options.height, 780);
    std::string error;
    auto shell = shell::Shell::open(options, error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    SplashOnly app;
    // Frames 0 and 1 are presented and frame 2 is not, so the pixels below are read after a drawn
    // but unpresented frame.
    for (int i = 0; i < 3; ++i) shell->frame(app, /*present=*/i < 2);
    int w = 0, h = 0;
    auto px = shell->read_pixels(w, h);
    EXPECT_EQ(w, 1180);
    EXPECT_EQ(h, 780);
    EXPECT_GT(test::distinct_colours(px), 8) << "the window is one flat colour";
    auto path = test::screenshot_dir() + "/splash.png";
    ASSERT_TRUE(test::write_png(path, px, w, h, error)) << error;
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace tarnwick
