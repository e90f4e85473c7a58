// The whole icon set in a real window, on a light and a dark ground, at one
// and two pixels per point: a screenshot for a person to look at, and a check
// that every icon's texture reached the screen in its tint.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "icons/button.hpp"
#include "icons/glyph.hpp"
#include "icons/icon.hpp"
#include "icons/texture_cache.hpp"
#include "shell/fonts.hpp"
#include "shell/shell.hpp"
#include "support/screenshot.hpp"

namespace tarnwick {
namespace {

// A ground and its ink, as the light and midnight palettes have them.
struct Ground {
    const char* title;
    ImU32 bg, ink, faint, accent;
    icons::ButtonLook look;
};
const Ground k_grounds[] = {
    {"light", IM_COL32(0xf3, 0xf3, 0xf9, 255), IM_COL32(0x1c, 0x1a, 0x33, 255), IM_COL32(0x68, 0x65, 0x7d, 255),
     IM_COL32(0x58, 0x47, 0xd4, 255), {IM_COL32(0x14, 0x14, 0x3a, 0x17), IM_COL32(0x1c, 0x14, 0x4c, 0x1c)}},
    {"midnight", IM_COL32(0x0a, 0x09, 0x18, 255), IM_COL32(0xec, 0xeb, 0xf7, 255), IM_COL32(0x8c, 0x88, 0xa9, 255),
     IM_COL32(0xa2, 0x9b, 0xfe, 255), {IM_COL32(255, 255, 255, 0x17), IM_COL32(255, 255, 255, 0x14)}},
};

constexpr int k_columns = 7;
constexpr float k_cell_w = 64.f, k_cell_h = 58.f, k_margin = 16.f, k_title_h = 22.f;
constexpr float k_panel_w = k_columns * k_cell_w;
constexpr float k_panel_h = k_title_h + 7 * k_cell_h;
constexpr float k_width = 2 * k_panel_w + 3 * k_margin;   // 944 points
constexpr float k_height = k_panel_h + 2 * k_margin;      // 460 points

ImVec2 cell_at(int panel, int index) {
    float x = k_margin + panel * (k_panel_w + k_margin) + (index % k_columns) * k_cell_w;
    float y = k_margin + k_title_h + (index / k_columns) * k_cell_h;
    return {x, y};
}
// The 24-point icon of a cell, relative to the gallery's origin.
ImVec2 big_icon_at(ImVec2 cell) { return {cell.x + 8.f, cell.y + 6.f}; }

struct Gallery final : shell::Application {
    ImVec2 origin;  // where the gallery starts, in points
    float scale;
    ImFont* label_font = nullptr;

    // Rests the pointer on the dark panel's button (window coordinates are
    // the toolkit's points; they ignore the framebuffer scale).
    void logic(shell::Shell& shell) override {
        ImVec2 b = cell_at(1, 47);
        const float x = origin.x + b.x + 20, y = origin.y + b.y + 18;
        glfwSetCursorPos(shell.window(), x, y);
        // GLFW swallows the motion of its own warp while the pointer is
        // already inside the window; tell the toolkit directly as well.
        ImGui::GetIO().AddMousePosEvent(x, y);
    }
    void ui(shell::Shell&) override {
        ImGuiIO& io = ImGui::GetIO();
        // Two pixels per point: the draw data is scaled as on a high-density
        // display, and only the part of it in the window is drawn.
        io.DisplayFramebufferScale = {scale, scale};
        ImGui::SetNextWindowPos(origin);
        ImGui::SetNextWindowSize({k_width, k_height});
        ImGui::Begin("gallery", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        auto at = [&](ImVec2 p) { return ImVec2{origin.x + p.x, origin.y + p.y}; };
        for (int panel = 0; panel < 2; ++panel) {
            const Ground& g = k_grounds[panel];
            ImVec2 top = at({k_margin + panel * (k_panel_w + k_margin), k_margin});
            dl->AddRectFilled(top, {top.x + k_panel_w, top.y + k_panel_h}, g.bg, 10.f);
            dl->AddText(label_font, 13.f, {top.x + 10, top.y + 4}, g.ink, g.title);
            int index = 0;
            for (auto icon : icons::all_icons()) {
                ImVec2 cell = at(cell_at(panel, index++));
                ImVec2 big = {cell.x + 8.f, cell.y + 6.f};
                icons::glyph(dl, big, {big.x + 24, big.y + 24}, icon, g.ink);
                ImVec2 small = {cell.x + 40.f, cell.y + 10.f};
                icons::glyph(dl, small, {small.x + 16, small.y + 16}, icon, g.ink);
                auto n = icons::name(icon);
                const char* label = n.empty() ? "brand" : n.data();
                dl->AddText(label_font, 10.f, {cell.x + 6, cell.y + 36}, g.faint, label, label + (n.empty() ? 5 : n.size()));
            }
            ImVec2 cell = at(cell_at(panel, index++));
            icons::google_mark(dl, {cell.x + 8, cell.y + 6}, {cell.x + 32, cell.y + 30});
            dl->AddText(label_font, 10.f, {cell.x + 6, cell.y + 36}, g.faint, "google");
            // An accent-tinted button; the pointer rests on the dark one.
            cell = at(cell_at(panel, index++));
            ImGui::SetCursorScreenPos({cell.x + 4, cell.y + 2});
            icons::button(panel == 0 ? "light-button" : "dark-button", icons::Icon::Settings, g.accent, 32.f, g.look);
            dl->AddText(label_font, 10.f, {cell.x + 6, cell.y + 36}, g.faint, panel == 0 ? "button" : "hovered");
        }
        ImGui::End();
    }
};

// Pixels of the rectangle (in gallery points) that differ from the ground.
int inked_pixels(const std::vector<unsigned char>& px, int width, ImVec2 min, float side, float scale, ImU32 bg) {
    int count = 0;
    const int x0 = static_cast<int>(min.x * scale), y0 = static_cast<int>(min.y * scale);
    const int n = static_cast<int>(side * scale);
    const int r = bg & 0xff, g = (bg >> 8) & 0xff, b = (bg >> 16) & 0xff;
    for (int y = y0; y < y0 + n; ++y)
        for (int x = x0; x < x0 + n; ++x) {
            const unsigned char* p = &px[(static_cast<size_t>(y) * width + x) * 4];
            if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) > 90) ++count;
        }
    return count;
}

// How far the pixel at a gallery point is from the ground colour.
int inked_difference(const std::vector<unsigned char>& px, int width, ImVec2 at, float scale, ImU32 bg) {
    const unsigned char* p =
        &px[(static_cast<size_t>(at.y * scale) * width + static_cast<size_t>(at.x * scale)) * 4];
    return std::abs(p[0] - static_cast<int>(bg & 0xff)) + std::abs(p[1] - static_cast<int>((bg >> 8) & 0xff)) +
           std::abs(p[2] - static_cast<int>((bg >> 16) & 0xff));
}

void shoot(float scale, const std::string& file) {
    auto options = shell::default_options();
    options.width = static_cast<int>(k_width * scale);
    options.height = static_cast<int>(k_height * scale);
    options.visible = true;
    std::string error;
    auto shell = shell::Shell::open(options, error);
    ASSERT_TRUE(shell) << error;
    Gallery app;
    app.scale = scale;
    // At two pixels per point the visible part is the lower-left quarter.
    app.origin = scale > 1.f ? ImVec2{0.f, k_height * scale - k_height} : ImVec2{0.f, 0.f};
    app.label_font = shell::add_inter(13.f * scale, 500);
    for (int i = 0; i < 4; ++i) {
        glfwPollEvents();
        shell->frame(app, /*present=*/i < 3);
    }
    int w = 0, h = 0;
    auto px = shell->read_pixels(w, h);
    ASSERT_EQ(w, options.width);
    ASSERT_EQ(h, options.height);
    auto path = test::screenshot_dir() + "/" + file;
    ASSERT_TRUE(test::write_png(path, px, w, h, error)) << error;

    for (int panel = 0; panel < 2; ++panel) {
        int index = 0;
        for (auto icon : icons::all_icons()) {
            ImVec2 big = big_icon_at(cell_at(panel, index++));
            int inked = inked_pixels(px, w, big, 24.f, scale, k_grounds[panel].bg);
            EXPECT_GT(inked, static_cast<int>(10 * scale * scale))
                << icons::name(icon) << " on " << k_grounds[panel].title << " at scale " << scale;
        }
    }
    // The pointer rests on the dark button: its circle lifts the ground
    // beside the glyph; the light button, not hovered, leaves it alone.
    for (int panel = 0; panel < 2; ++panel) {
        ImVec2 cell = cell_at(panel, 47);
        ImVec2 beside{cell.x + 20.f - 2.f, cell.y + 18.f + 11.f};  // inside the circle, below the glyph
        int lifted = inked_difference(px, w, beside, scale, k_grounds[panel].bg);
        if (panel == 1) {
            EXPECT_GT(lifted, 15) << "the hovered button shows its circle";
        }
        else EXPECT_LT(lifted, 6) << "an idle button paints no circle";
    }
    // One texture per drawing and size: 45 drawings at 24 and 16 points.
    EXPECT_EQ(icons::texture_cache().size(), 45u * 2u) << "the button shares the 16-point settings texture";
    icons::texture_cache().clear();
}

TEST(IconGallery, WholeSetOnLightAndDarkAtOnePixelPerPoint) { shoot(1.f, "icons-scale1.png"); }

TEST(IconGallery, WholeSetOnLightAndDarkAtTwoPixelsPerPoint) { shoot(2.f, "icons-scale2.png"); }

}  // namespace
}  // namespace tarnwick
