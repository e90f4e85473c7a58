// Texture names belong to the window (GL context) that made them. One
// program that opens a window after another, as the screenshot tests do,
// must draw the second window's icons and pictures from its own textures:
// no name of the first window may be bound, drawn or deleted in it.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "icons/glyph.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "support/log_capture.hpp"
#include "theme/theme.hpp"

// Last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace tarnwick {
namespace {

constexpr ImU32 k_blue = IM_COL32(0, 0, 255, 255);

// A large Send icon in blue at the left and, when given, a picture at the right.
struct IconAndPicture final : shell::Application {
    std::optional<app::Texture> picture;
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        icons::glyph(dl, ImVec2(20, 20), ImVec2(20 + 120, 20 + 120), icons::Icon::Send, k_blue);
        if (picture) {
            const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>((*picture)->id));
            dl->AddImage(id, ImVec2(300, 20), ImVec2(300 + 120, 20 + 120));
        }
    }
};

app::Pixels plain(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px(64 * 64 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return app::Pixels{64, 64, std::move(px)};
}

struct Counts {
    int blue = 0, green = 0, red = 0;
};

// What the window shows in a box: blue ink, and green or red fill.
Counts count(const std::vector<std::uint8_t>& px, int w, int x0, int x1, int y0, int y1) {
    Counts c;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            c.blue += p[2] > 150 && p[0] < 80 && p[1] < 80;
            c.green += p[1] > 200 && p[0] < 60 && p[2] < 60;
            c.red += p[0] > 200 && p[1] < 60 && p[2] < 60;
        }
    return c;
}

TEST(WindowTextures, ASecondWindowDrawsItsOwnIconsAndPicturesWithoutGraphicsErrors) {
    test::LogCapture log("app");
    // An X server resets when its last client leaves and refuses connections
    // meanwhile: held open, the display is there for the second window.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display) << "no X display";
    struct Closer {
        Display* d;
        ~Closer() { XCloseDisplay(d); }
    } closer{display};
    std::optional<app::Texture> left_over;
    {
        std::string error;
        auto first = shell::Shell::open(shell::default_options(), error);
        ASSERT_TRUE(first) << error;
        theme::apply();
        shell::WindowContext ctx(*first);
        IconAndPicture app;
        app.picture = ctx.make_texture("file-1", plain(255, 0, 0), false);
        ASSERT_TRUE(app.picture);
        for (int i = 0; i < 3; ++i) first->frame(app, /*present=*/false);
        // A picture the state still holds when its window closes.
        left_over = std::move(app.picture);
    }
    std::string error;
    auto second = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(second) << error;
    theme::apply();
    shell::WindowContext ctx(*second);
    IconAndPicture app;
    app.picture = ctx.make_texture("file-2", plain(0, 255, 0), false);
    ASSERT_TRUE(app.picture);
    // Let go of in the second window's time: its name means another texture now.
    left_over.reset();
    while (glGetError() != GL_NO_ERROR) {
    }
    for (int i = 0; i < 3; ++i) second->frame(app, /*present=*/false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int w = 0, h = 0;
    auto px = second->read_pixels(w, h);
    ASSERT_GT(w, 440);
    ASSERT_GT(h, 160);
    const int top = 20, bottom = 140;
    const Counts icon = count(px, w, 20, 140, top, bottom);
    const Counts picture = count(px, w, 300, 420, top, bottom);
    EXPECT_GT(icon.blue, 400) << "the Send icon is missing";
    EXPECT_EQ(icon.green + icon.red, 0) << "the icon was drawn from a picture's texture";
    EXPECT_GT(picture.green, 110 * 110) << "the picture was deleted or replaced";
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("graphics error"), std::string::npos) << line;
}

}  // namespace
}  // namespace tarnwick
