// The screen router's first screens in a real window: the sign-in card with
// the notice line over it (and the line gone once its time is up), and the
// signed-in placeholder. Screenshots go to the screenshot folder.
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "support/screenshot.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"

namespace tarnwick {
namespace {

struct Router final : shell::Application {
    app::App& state;
    shell::WindowContext ctx;
    Router(app::App& s, shell::Shell& shell) : state(s), ctx(shell) {}
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override { ui::draw(state, ctx); }
};

struct Shot {
    std::vector<unsigned char> px;
    int w = 0, h = 0;
};

Shot draw(shell::Shell& shell, app::App& state, const std::string& name) {
    Router router(state, shell);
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
    for (int y = a.h - rows; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * a.w + x) * 4;
            if (a.px[i] != b.px[i] || a.px[i + 1] != b.px[i + 1] || a.px[i + 2] != b.px[i + 2]) ++n;
        }
    return n;
}

TEST(Screens, SignInCardWithTheNoticeLineUntilItsTimeIsUp) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    app::App state;
    state.login_name = "ada@example.test";
    state.auth_error = "Login failed";
    auto plain = draw(*shell, state, "sign-in");
    EXPECT_GT(test::distinct_colours(plain.px), 8) << "the card is not drawn";

    state.toast = app::Toast{"Could not reach the server: connection refused", ImGui::GetTime() + 60, true};
    auto with_notice = draw(*shell, state, "sign-in-notice");
    EXPECT_GT(differing_at_bottom(plain, with_notice, 120), 500) << "no notice line at the bottom";
    // Nothing but the bottom changed.
    EXPECT_EQ(differing_at_bottom(plain, with_notice, plain.h) - differing_at_bottom(plain, with_notice, 120), 0);

    state.toast->until = ImGui::GetTime() - 0.01;
    auto expired = draw(*shell, state, "sign-in-expired");
    EXPECT_EQ(differing_at_bottom(plain, expired, plain.h), 0);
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
    EXPECT_GT(test::distinct_colours(shot.px), 4);
}

}  // namespace
}  // namespace tarnwick
