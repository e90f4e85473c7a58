/*
 * Checks that characters beyond U+FFFF come through ImGui's text handling unchanged, first by
 * converting UTF-8 to wide characters and back, then by typing into an input field. Both run in a
 * context without a window or renderer.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <string>

namespace {

// A headless context: fonts built, no renderer.
struct Headless {
    Headless() {
        ImGui::CreateContext();
        auto& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {400, 300};
        io.DeltaTime = 1.f / 60;
        unsigned char* px;
        int w, h;
        // Asking for the pixels builds the font atlas, which has to exist before NewFrame; the
        // pixels themselves are not used.
        io.Fonts->GetTexDataAsAlpha8(&px, &w, &h);
    }
    ~Headless() { ImGui::DestroyContext(); }
};

TEST(ImGuiWideChars, CharactersAboveBmpSurviveTextBuffers) {
    static_assert(sizeof(ImWchar) == 4);
    Headless h;
    const std::string text = "ok \xF0\x9F\x98\x80 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD end";  // grinning face, thumbs up + tone
    ImWchar wide[64];
    int n = ImTextStrFromUtf8(wide, 64, text.c_str(), nullptr);
    ASSERT_GT(n, 0);
    bool above = false;
    for (int i = 0; i < n; ++i) above |= wide[i] > 0xFFFF;
    EXPECT_TRUE(above) << "supplementary characters were replaced";
    char back[128];
    ImTextStrToUtf8(back, sizeof(back), wide, wide + n);
    EXPECT_EQ(text, std::string(back));

    // And through an input field's text buffer, typed as characters.
    std::string field;
    auto frame = [&](const char* typed) {
        ImGui::NewFrame();
        if (typed) ImGui::GetIO().AddInputCharactersUTF8(typed);
        ImGui::Begin("w");
        if (!typed) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##f", &field);
        ImGui::End();
        ImGui::Render();
    };
    // Order matters: the first frame gives the field focus, the second types, and the third adds
    // nothing but lets characters queued after NewFrame arrive.
    frame(nullptr);
    frame(text.c_str());
    frame("");
    EXPECT_EQ(field, text);
}

}  // namespace
