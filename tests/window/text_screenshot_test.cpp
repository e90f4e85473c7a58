// Text in every weight on every palette, in a real window, for a person to
// look at (build/screenshots/text_weights.png).
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "shell/shell.hpp"
#include "support/glyph_reference.hpp"
#include "support/screenshot.hpp"
#include "theme/fonts.hpp"
#include "theme/painters.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "theme/theme.hpp"
#include "kit/text_routines.hpp"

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

// Words in Hebrew, Arabic and Japanese and emoji, large, white on black:
// each must look like the same characters drawn straight from the font that
// has them (Arabic in its joined forms, both right to left), not like the
// "?" or box a missing glyph gets; an emoji is in its own colours, one
// picture however many characters spell it.
TEST(TextScreenshot, ScriptsAndEmojiDrawAsThemselves) {
    auto options = shell::default_options();
    options.width = 640;
    options.height = 200;
    std::string error;
    auto shell = shell::Shell::open(options, error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    OneCharacter app;
    auto shot = [&](const std::string& text, int& w) {
        app.text = text;
        for (int i = 0; i < 4; ++i) shell->frame(app, i == 3);  // glyphs are baked between frames
        int h = 0;
        return shell->read_pixels(w, h);
    };
    const int em = 40;  // Inter's em at 48 points: the size is its line box
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    struct Word {
        const char* what;
        std::string text;
        std::string font;
        std::u32string seen;  // as it reads on screen, left to right
    };
    const Word words[] = {
        {"Hebrew", "\u05e9\u05dc\u05d5\u05dd", noto + "NotoSansHebrew-Regular.ttf", U"\u05dd\u05d5\u05dc\u05e9"},
        {"Arabic", "\u0645\u0631\u062d\u0628\u0627", noto + "NotoSansArabic-Regular.ttf",
         U"\ufe8e\ufe92\ufea3\ufeae\ufee3"},
        {"Japanese", "\u65e5\u672c\u8a9e", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
         U"\u65e5\u672c\u8a9e"},
    };
    for (const Word& word : words) {
        int w = 0;
        const auto px = shot(word.text, w);
        const test::Ink seen = test::screen_ink(px, w, 0, 0, w, 150);
        const test::Ink want = test::reference_ink(word.font, 0, word.seen, em);
        ASSERT_GT(want.count(), 100) << word.what << ": no reference from " << word.font;
        const test::Ink marks = test::reference_ink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0,
                                                    std::u32string(word.seen.size(), U'?'), em);
        const test::Ink boxes = test::reference_ink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0,
                                                    std::u32string(word.seen.size(), U'\u25a1'), em);
        const double like = test::likeness(seen, want);
        EXPECT_GT(like, 0.45) << word.what << " does not look like its letters";
        EXPECT_GT(like, test::likeness(seen, marks) + 0.15) << word.what << " looks like question marks";
        EXPECT_GT(like, test::likeness(seen, boxes) + 0.15) << word.what << " looks like missing-glyph boxes";
    }
    // The logical order drawn left to right reads wrongly: the mirror of the
    // Hebrew word is less like the screen than the word as it reads.
    {
        int w = 0;
        const auto px = shot(words[0].text, w);
        const test::Ink seen = test::screen_ink(px, w, 0, 0, w, 150);
        const test::Ink logical = test::reference_ink(words[0].font, 0, U"\u05e9\u05dc\u05d5\u05dd", em);
        const test::Ink visual = test::reference_ink(words[0].font, 0, words[0].seen, em);
        EXPECT_GT(test::likeness(seen, visual), test::likeness(seen, logical) + 0.1) << "Hebrew is shown left to right";
    }

    struct Emoji {
        const char* what;
        std::string text;
        char32_t reference;  // 0: no single-character reference
    };
    const Emoji emoji[] = {
        {"party popper", "\U0001F389", 0x1F389},
        {"grinning face", "\U0001F600", 0x1F600},
        {"thumbs up with a skin tone", "\U0001F44D\U0001F3FD", 0},
        {"flag of Japan", "\U0001F1EF\U0001F1F5", 0},
        {"woman technologist", "\U0001F469\u200D\U0001F4BB", 0},
    };
    for (const Emoji& e : emoji) {
        int w = 0;
        const auto px = shot(e.text, w);
        ASSERT_TRUE(test::write_png(test::screenshot_dir() + "/text_emoji_" + std::to_string(&e - emoji) + ".png", px, w,
                                    200, error))
            << error;
        const test::Colour got = test::colourful_mean(px, w, 0, 0, w, 150);
        // Skin tones are soft colours: any pixel that is not grey counts.
        int tinted = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                tinted += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 40;
            }
        EXPECT_GT(tinted, 150) << e.what << " is not in colour";
        if (e.reference) {
            const test::Colour want = test::emoji_reference_colour(e.reference);
            ASSERT_GT(want.count, 100) << e.what;
            EXPECT_GT(got.count, 150) << e.what << " is not in its own colours";
            EXPECT_LT(test::colour_distance(got, want), 60) << e.what << " is not in its own colours";
        }
        const test::Ink ink = test::screen_ink(px, w, 0, 0, w, 150);
        int x0 = ink.width, x1 = 0;
        for (int y = 0; y < ink.height; ++y)
            for (int x = 0; x < ink.width; ++x)
                if (ink.on[static_cast<std::size_t>(y) * ink.width + x]) x0 = std::min(x0, x), x1 = std::max(x1, x);
        EXPECT_LT(x1 - x0, 75) << e.what << " is drawn as more than one picture";
    }
    int w = 0;
    const auto px = shot("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \u65e5\u672c \U0001F389", w);
    ASSERT_TRUE(test::write_png(test::screenshot_dir() + "/text_scripts.png", px, w, 200, error)) << error;
}

}  // namespace
}  // namespace tarnwick
