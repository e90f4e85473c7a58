// Text in every weight on every palette, in a real window, for a person to
// look at (build/screenshots/text_weights.png).
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "shell/shell.hpp"
#include "support/screenshot.hpp"
#include "theme/fonts.hpp"
#include "theme/painters.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "theme/theme.hpp"
#include "ui/kit/text_routines.hpp"

namespace tarnwick {
namespace {

const char* const k_names[] = {"midnight", "light", "graphite", "paper"};

// One quadrant per palette: the ambient background, a card, the product word,
// a heading in capitals, a line per weight, italics, wrapped text and symbols.
void paint_palette(ImDrawList* dl, int index, theme::Rect r) {
    theme::ACTIVE = static_cast<std::uint8_t>(index);
    const theme::Palette& p = theme::active();
    theme::paint_ambient(dl, r);
    const float x = r.x0 + 24;
    float y = r.y0 + 20;
    auto brand = theme::layout_cached(ui::kit::brand_word_job(26));
    theme::paint_galley(dl, *brand, {x, y});
    theme::paint_text(dl, theme::LEFT_CENTER, k_names[index], p.text_faint, {x + brand->width + 12, y + 14}, 13, 400);
    y += 40;
    theme::paint_galley(dl, *theme::layout_cached(ui::kit::caps("Text weights", p.text_faint, 11.5f)), {x, y});
    y += 22;
    for (int w : {400, 500, 600, 700, 800}) {
        const theme::Rect got = theme::paint_text(dl, theme::LEFT_TOP, "Sphinx of black quartz " + std::to_string(w),
                                                  p.text, {x, y}, 15, w);
        y = got.y1 + 4;
    }
    theme::LayoutJob mixed;
    mixed.append("Muted, ", 0, theme::format(p.text_muted, 14, 400));
    mixed.append("accent link", 0, theme::format(p.accent_text, 14, 400));
    auto edited = theme::format(p.text_faint, 14 * 0.74f, 400);
    edited.italics = true;
    edited.valign = theme::VAlign::Center;
    mixed.append(" (edited)", 0, edited);
    mixed.append("  \u2713 \u2602 \u265E \u2190 \u2211 \u00e9\u00df\u0416\u03a9", 0, theme::format(p.warning, 14, 400));
    theme::paint_galley(dl, *theme::layout_cached(mixed), {x, y});
    y += 26;
    const theme::Rect bubble{x, y, x + 250, y + 58};
    theme::gradient_rect(dl, bubble, {18, 18, 18, 4}, p.bubble_grad_start, p.bubble_grad_end);
    auto wrapped = theme::job("A wrapped message inside the own bubble, cut after two rows by the row limit of the job.",
                              theme::WHITE, 13.5f, 400);
    wrapped.wrap.max_width = 226;
    wrapped.wrap.max_rows = 2;
    theme::paint_galley(dl, *theme::layout_cached(wrapped), {x + 12, y + 10});
    theme::gradient_rect(dl, {x + 262, y + 14, x + 362, y + 44}, theme::CornerRadius::all(255), p.accent_grad_start,
                         p.accent_grad_end);
    theme::paint_text(dl, theme::CENTER_CENTER, "Primary", theme::WHITE, {x + 312, y + 29}, 14, 600);
}

struct Weights final : shell::Application {
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        const float w = size.x / 2, h = size.y / 2;
        const auto saved = theme::ACTIVE;
        for (int i = 0; i < 4; ++i) {
            const float x0 = (i % 2) * w, y0 = (i / 2) * h;
            paint_palette(dl, i, {x0, y0, x0 + w, y0 + h});
        }
        theme::ACTIVE = saved;
    }
};

TEST(TextScreenshot, EveryWeightOnEveryPalette) {
    auto options = shell::default_options();
    options.width = 900;
    options.height = 640;
    std::string error;
    auto shell = shell::Shell::open(options, error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    Weights app;
    // The first frame asks for its faces; they are baked before the next.
    shell->frame(app, true);
    EXPECT_TRUE(theme::fonts().pending()) << "faces are never baked during a frame";
    shell->frame(app, true);
    shell->frame(app, false);
    EXPECT_FALSE(theme::fonts().pending()) << "every face was baked after the first frame";
    int w = 0, h = 0;
    auto px = shell->read_pixels(w, h);
    EXPECT_GT(test::distinct_colours(px), 32);
    auto path = test::screenshot_dir() + "/text_weights.png";
    ASSERT_TRUE(test::write_png(path, px, w, h, error)) << error;
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

// One character, large, white on the black the window clears to.
struct OneCharacter final : shell::Application {
    std::string text;
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        theme::paint_text(ImGui::GetBackgroundDrawList(), theme::LEFT_TOP, text, theme::WHITE, {20, 20}, 48, 400);
    }
};

// The lit pixels of the window's top left corner, row by row.
std::vector<bool> ink(shell::Shell& shell, OneCharacter& app, const std::string& text) {
    app.text = text;
    for (int i = 0; i < 3; ++i) shell.frame(app, i == 2);  // the glyph is baked between the first two
    int w = 0, h = 0;
    auto px = shell.read_pixels(w, h);
    std::vector<bool> out;
    for (int y = 0; y < 100 && y < h; ++y)
        for (int x = 0; x < 100 && x < w; ++x) out.push_back(px[(static_cast<std::size_t>(y) * w + x) * 4] > 128);
    return out;
}

// Symbols come from the fallback font once text uses them: drawn, they are
// their own shapes, not the box a missing glyph gets.
TEST(TextScreenshot, SymbolsDrawAsThemselves) {
    auto options = shell::default_options();
    options.width = 300;
    options.height = 200;
    std::string error;
    auto shell = shell::Shell::open(options, error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    OneCharacter app;
    const auto missing = ink(*shell, app, "\uFFFD");
    for (const char* symbol : {"\u2713", "\u265E", "\u2602", "\u2190"}) {
        const auto got = ink(*shell, app, symbol);
        const auto lit = std::count(got.begin(), got.end(), true);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < got.size() && i < missing.size(); ++i) differ += got[i] != missing[i];
        EXPECT_GT(lit, 60) << symbol << " drew nothing";
        EXPECT_GT(differ, 60u) << symbol << " drew as a missing glyph";
    }
}

}  // namespace
}  // namespace tarnwick
