// A picture from the service drawn in a real window: decoded and fitted
// like any message picture, made a texture with mipmaps by the window's
// context, and shown by the toolkit.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <imgui.h>

#include <cstdint>
#include <optional>

#include "app/decoder.hpp"
#include "app/pixels.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "theme/theme.hpp"

namespace tarnwick {
namespace {

struct DrawPicture final : shell::Application {
    ImTextureID texture{};
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        ImGui::GetForegroundDrawList()->AddImage(texture, ImVec2(20, 20), ImVec2(20 + 150, 20 + 100));
    }
};

TEST(PictureTexture, ADecodedPictureIsDrawnFromItsTexture) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    shell::WindowContext ctx(*shell);

    // 3000 x 2000 pure red: fitted to 1024 on its longest side.
    std::vector<std::uint8_t> red(3000 * 2000 * 4, 0);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    auto png = app::png_of(3000, 2000, red);
    ASSERT_TRUE(png) << png.error();
    auto pixels = app::decode("file-5", *png, app::k_picture_side);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 1024);
    EXPECT_NEAR(pixels->height, 683, 1);

    auto texture = ctx.make_texture("file-5", *pixels, true);
    ASSERT_TRUE(texture);
    EXPECT_NE((*texture)->id, 0u);
    EXPECT_EQ((*texture)->width, pixels->width);

    DrawPicture app;
    app.texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>((*texture)->id));
    for (int i = 0; i < 3; ++i) shell->frame(app, /*present=*/i < 2);
    int w = 0, h = 0;
    auto px = shell->read_pixels(w, h);
    ASSERT_GT(w, 170);
    ASSERT_GT(h, 120);
    int reddish = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            if (p[0] > 220 && p[1] < 40 && p[2] < 40) ++reddish;
        }
    // The 150 x 100 rectangle, give or take its filtered edges.
    EXPECT_GT(reddish, 140 * 90);
    EXPECT_LT(reddish, 160 * 110);
    texture.reset();  // released while the window's context is current
}

// As when Send takes the waiting files in the frame that drew their
// previews: the texture is let go of after the drawing used it.
struct DropWhileDrawing final : shell::Application {
    std::optional<app::Texture> texture;
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        if (!texture) return;
        const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>((*texture)->id));
        ImGui::GetForegroundDrawList()->AddImage(id, ImVec2(20, 20), ImVec2(20 + 150, 20 + 100));
        texture.reset();
    }
};

TEST(PictureTexture, ATextureLetGoOfWhileItsFrameDrawsIsRenderedThenFreed) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    shell::WindowContext ctx(*shell);
    std::vector<std::uint8_t> red(64 * 64 * 4, 0);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    auto texture = ctx.make_texture("file-7", app::Pixels{64, 64, red}, false);
    ASSERT_TRUE(texture);
    const auto gl_id = static_cast<GLuint>((*texture)->id);
    DropWhileDrawing app;
    app.texture = std::move(texture);
    while (glGetError() != GL_NO_ERROR) {
    }
    shell->frame(app, /*present=*/false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int w = 0, h = 0;
    auto px = shell->read_pixels(w, h);
    int reddish = 0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) reddish += px[i] > 220 && px[i + 1] < 40 && px[i + 2] < 40;
    EXPECT_GT(reddish, 140 * 90) << "the picture was not drawn";
    EXPECT_FALSE(glIsTexture(gl_id)) << "the texture outlived its frame";
}

TEST(PictureTexture, PixelsOfTheWrongLengthMakeNoTexture) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    shell::WindowContext ctx(*shell);
    app::Pixels broken{4, 4, std::vector<std::uint8_t>(10, 0)};
    EXPECT_FALSE(ctx.make_texture("file-6", broken, true));
}

}  // namespace
}  // namespace tarnwick
