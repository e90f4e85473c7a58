// A Dear ImGui context without a window or renderer for painting tests:
// fonts built, a fixed display, frames driven by hand.
#pragma once
#include <imgui.h>

namespace tarnwick::test {

struct Headless {
    ImGuiContext* ctx = nullptr;
    Headless() {
        ctx = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = {800, 600};
        io.DeltaTime = 1.f / 60.f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~Headless() { ImGui::DestroyContext(ctx); }
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // Begins a frame with one borderless window at the origin.
    void begin() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({400, 300});
        ImGui::Begin("test", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove);
    }
    void end() {
        ImGui::End();
        ImGui::Render();
    }
};

}  // namespace tarnwick::test
