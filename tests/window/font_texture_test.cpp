// The font atlas on the GPU: one alpha channel, with no RGBA copy of it kept
// in memory, filled again in the same texture when a new face is baked.
#include <gtest/gtest.h>
#include <imgui.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#include "shell/shell.hpp"
#include "theme/fonts.hpp"
#include "theme/text.hpp"
#include "theme/theme.hpp"

namespace tarnwick {
namespace {

// Draws "Aa" in one 22-point face on each frame, so that asking for a face is what makes the fonts
// bake it. The test draws with weight 400, reads the atlas texture's facts back from OpenGL, then
// raises the weight to 800 on the same Writer and reads them again. The queries need the context
// that the open shell provides, so the shell outlives both readings.
struct Writer final : shell::Application {
    int weight = 400;
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        ImGui::Begin("text");
        if (ImFont* f = theme::fonts().find({22.f, weight, false})) ImGui::PushFont(f), ImGui::TextUnformatted("Aa"),
                                                                         ImGui::PopFont();
        ImGui::End();
    }
};

struct TextureFacts {
    GLuint name = 0;
    GLint format = 0, width = 0, height = 0, swizzle_alpha = 0;
};

TextureFacts font_texture() {
    TextureFacts t;
    // The atlas holds its texture as an opaque ImGui handle; here that handle carries the OpenGL
    // texture name.
    t.name = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(ImGui::GetIO().Fonts->TexID));
    GLint last = 0;
    // The queries below act on the bound texture, so the earlier binding is kept here and put back
    // at the end, leaving the renderer's state as it was.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &t.format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, &t.swizzle_alpha);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
    return t;
}

TEST(FontTexture, OneAlphaChannelKeptOnceAndRefilledForNewFaces) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    Writer app;
    shell->frame(app, /*present=*/false);
    // A reference, not a copy: after the second bake it shows the grown atlas, while first keeps
    // the old height to compare with.
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const TextureFacts first = font_texture();
    ASSERT_NE(first.name, 0u);
    EXPECT_EQ(first.format, GL_R8);
    EXPECT_EQ(first.swizzle_alpha, GL_RED) << "alpha is read from the one channel";
    EXPECT_EQ(first.width, atlas.TexWidth);
    EXPECT_EQ(first.height, atlas.TexHeight);
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr) << "no RGBA copy beside the alpha";

    // A face not baked yet: the next frame bakes it and the atlas grows.
    app.weight = 800;
    shell->frame(app, false);
    shell->frame(app, false);
    ASSERT_FALSE(theme::fonts().pending());
    const TextureFacts second = font_texture();
    EXPECT_EQ(second.name, first.name) << "the same texture, filled again";
    EXPECT_EQ(second.format, GL_R8);
    EXPECT_EQ(second.swizzle_alpha, GL_RED);
    EXPECT_EQ(second.height, atlas.TexHeight);
    EXPECT_GT(second.height, first.height);
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
}

}  // namespace
}  // namespace tarnwick
