// Rich messages in a real window, for a person to look at
// (build/screenshots/rich_text.png): mention pills (the user's own on the
// accent), links with a hovered one, emoji pictures with one still missing,
// the edited mark, a wrapped link, single emoji and shortened previews, on a
// dark and a light palette.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "icons/gl_texture.hpp"
#include "shell/shell.hpp"
#include "rich/layout.hpp"
#include "support/screenshot.hpp"
#include "theme/fonts.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/theme.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"

namespace tarnwick {
namespace {

// Stand-in pictures: a coloured disc per key that has "arrived".
struct DiscPictures final : rich::Pictures {
    // The keys are the paths that rich::emoji_path gives, filled in by the test before the first
    // frame.
    std::map<std::string, ImTextureID> textures;
    // A path without a texture gives nullopt, which stands for a picture still on its way. Using
    // find keeps the lookup from adding an empty entry, which would then pass for a picture that
    // had arrived.
    std::optional<ImTextureID> picture(const std::string& path) override {
        auto it = textures.find(path);
        if (it == textures.end()) return std::nullopt;
        return it->second;
    }
};

icons::Image disc(unsigned char r, unsigned char g, unsigned char b) {
    icons::Image img{48, 48, std::vector<unsigned char>(48 * 48 * 4)};
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // Distances are measured from the middle of each pixel to the middle of the image,
            // which keeps the disc symmetric.
            const float d = std::hypot(x + 0.5f - 24, y + 0.5f - 24);
            // Opaque up to a distance of 22, then fading to nothing at 23. Pixel (46, 24) lies
            // about 22.51 away, so its alpha is about 0.49 and is stored as 126.
            const float a = std::clamp(23.f - d, 0.f, 1.f);
            unsigned char* p = &img.rgba[(y * 48 + x) * 4];
            // The colour is written even where alpha is zero, so blending between neighbouring
            // pixels at the rim does not pull in black.
            p[0] = r, p[1] = g, p[2] = b, p[3] = static_cast<unsigned char>(a * 255);
        }
    return img;
}

// "Ann" is also the start of "Ann Lee", so the messages show whether the longer name is taken
// whole. "Bo" is the name that bubble passes as the user's own.
const std::vector<std::string> k_names = {"Ann Lee", "Ann", "Bo"};

struct Messages final : shell::Application {
    // Borrowed from the test, which must set it before the first frame, since bubble and palette
    // dereference it unchecked.
    DiscPictures* pictures = nullptr;

    // The text is split into segments and laid out first, because the background needs the
    // finished size and must be drawn before the text that lies on it. `wrap` limits the text, not
    // the bubble around it.
    void bubble(ImDrawList* dl, ImVec2 at, std::string_view text, bool own, bool edited, float wrap,
                std::optional<ImVec2> pointer = std::nullopt) {
        const theme::Palette& p = theme::active();
        rich::Style style{15, own ? theme::WHITE : p.text, own ? p.own_link : p.accent_text,
                          own ? p.own_link : p.accent_text, own ? p.own_mention_bg : p.accent_wash};
        const auto segs = rich::segments(text, k_names, "Bo");
        // A colour here adds the edited mark, and nullopt leaves it out. The mark is part of the
        // layout, so it counts towards the bubble's size.
        const auto laid =
            rich::layout_with(segs, style, edited ? std::optional(own ? theme::scaled(theme::WHITE, 0.7f) : p.text_faint)
                                                 : std::nullopt, wrap);
        // The extra 28 and 20 are twice the text's inset of 14 and 10: a text of 200 by 40 gets a
        // bubble of 228 by 60.
        const theme::Rect r{at.x, at.y, at.x + laid.galley->width + 28, at.y + laid.galley->height + 20};
        if (own) theme::gradient_rect(dl, r, {18, 18, 18, 4}, p.bubble_grad_start, p.bubble_grad_end);
        else dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, ui::kit::to_draw(p.surface), 18);
        const ImVec2 origin{at.x + 14, at.y + 10};
        // The pointer is given relative to the text and moved to screen coordinates here: with the
        // bubble at x 20, a pointer at 260 lands at 20 + 14 + 260 = 294.
        laid.paint(*pictures, dl, style, origin, pointer ? std::optional(ImVec2{origin.x + pointer->x, origin.y + pointer->y}) : std::nullopt);
        // Leaves the next free height for the caller, with a gap of 10 between bubbles, so the
        // calls in palette must run from top to bottom.
        y_next = r.y1 + 10;
    }
    float y_next = 0;

    void palette(ImDrawList* dl, int index, theme::Rect area) {
        // This has to be set before anything is drawn, as theme::active() is read both here and
        // inside bubble.
        theme::ACTIVE = static_cast<std::uint8_t>(index);
        const theme::Palette& p = theme::active();
        theme::paint_ambient(dl, area);
        const float x = area.x0 + 20;
        y_next = area.y0 + 16;
        bubble(dl, {x, y_next}, "Morning @Ann Lee! The notes are at https://example.org/notes \U0001F44D", false, false, 400);
        // The pointer's offset is fixed and meant to hit the link, so a change to this text, its
        // size or the wrap width can move the link out from under it.
        bubble(dl, {x, y_next}, "@Bo can you check (https://example.org/pr/42)? \u2764\uFE0F \U0001F680 1\uFE0F\u20E3", false,
               true, 400, ImVec2{260, 11});
        bubble(dl, {x + 120, y_next}, "Sure @Ann, on it \U0001F468\u200D\U0001F4BB https://example.org/a/very/long/path/that/wraps/over/rows",
               true, true, 300);
        // Single emoji (a reaction row) and previews cut to a width.
        float ex = x;
        // Each tile is 34 wide and the step is 42, leaving gaps of 8, with the picture inset by 5
        // to 24 by 24. The plain "A" shows what happens to text that is no emoji.
        for (const char* e : {"\U0001F44D", "\u2764\uFE0F", "\U0001F680", "A"}) {
            dl->AddRectFilled({ex, y_next}, {ex + 34, y_next + 34}, ui::kit::to_draw(p.control_bg), 10);
            rich::emoji_text(*pictures, dl, {ex + 5, y_next + 5, ex + 29, y_next + 29}, e);
            ex += 42;
        }
        ImGui::SetCursorScreenPos({ex + 10, y_next + 2});
        // The palette's index is part of the id because both palettes are drawn in the same frame
        // and would otherwise share ids. At a width of 170 this longer preview is the one to be
        // cut, while the next one is short.
        rich::line(*pictures, ui::kit::id_of(ui::kit::id_of("preview"), "row", index), "Ann: see you tomorrow \U0001F44D at the office", p.text_muted,
                   13.5f, 170);
        ImGui::SetCursorScreenPos({ex + 10, y_next + 20});
        rich::line(*pictures, ui::kit::id_of(ui::kit::id_of("preview-full"), "row", index), "Bo: ok \U0001F44D", p.text_muted, 13.5f, 170);
    }

    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        ui::kit::begin_screen(ui::kit::id_of("screen"));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        // The active palette is global, so it is put back after both halves are drawn and the
        // frame ends with the palette it began with.
        const auto saved = theme::ACTIVE;
        palette(dl, 0, {0, 0, size.x, size.y / 2});
        palette(dl, 1, {0, size.y / 2, size.x, size.y});
        theme::ACTIVE = saved;
        ui::kit::end_screen();
    }
};

TEST(RichTextScreenshot, MessagesOnADarkAndALightPalette) {
    auto options = shell::default_options();
    options.width = 640;
    options.height = 640;
    std::string error;
    auto shell = shell::Shell::open(options, error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    DiscPictures pictures;
    // Textures need a current GL context, so the maker comes after the shell has opened its
    // window.
    auto maker = icons::gl_texture_maker();
    // The rocket's picture has not arrived: its place stays empty.
    for (auto [key, c] : {std::pair{"1f44d", 0xf5c542u}, {"2764", 0xe0245eu}, {"31-20e3", 0x3b88c3u},
                          {"1f468-200d-1f4bb", 0x55aceeu}}) {
        // The colours are written as 0xRRGGBB, so 0xf5c542 splits into f5, c5 and 42. Red needs no
        // mask because nothing lies above it.
        auto tex = maker.create(disc(c >> 16, (c >> 8) & 0xff, c & 0xff), error);
        ASSERT_TRUE(tex) << error;
        pictures.textures[rich::emoji_path(key)] = *tex;
    }
    Messages app;
    app.pictures = &pictures;
    shell->frame(app, true);
    shell->frame(app, true);
    // The last frame is not presented, so the pixels read next are still those of the frame just
    // drawn.
    shell->frame(app, false);
    int w = 0, h = 0;
    auto px = shell->read_pixels(w, h);
    EXPECT_GT(test::distinct_colours(px), 32);
    auto path = test::screenshot_dir() + "/rich_text.png";
    ASSERT_TRUE(test::write_png(path, px, w, h, error)) << error;
    // The textures are given back while the shell, and with it the GL context, still exists, and
    // after the last frame that used them.
    for (auto& [path, tex] : pictures.textures) maker.destroy(tex);
}

}  // namespace
}  // namespace tarnwick
