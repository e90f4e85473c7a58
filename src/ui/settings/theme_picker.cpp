// The theme tiles of the settings page and the miniature conversation each
// one paints in its palette. A click is carried out after the whole grid is
// drawn; the palette then changes in the same frame.
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "ui/settings/settings.hpp"

namespace tarnwick::ui {
namespace {

// The key is what is compared with App::theme and handed to choose_theme(); the label is only
// shown.
struct Choice {
    std::string_view key, label;
};
// The order here is the order on screen. paint_tile() picks the palette by key, so a new entry
// also needs a case there, or it is drawn with the last one.
constexpr std::array<Choice, 5> k_choices{{
    {"system", "System"}, {"midnight", "Midnight"}, {"light", "Light"}, {"graphite", "Graphite"}, {"paper", "Paper"}}};

constexpr float k_gap = 10;
// What a tile adds to its preview's height: 8 above it and 57 below for the name and the note.
constexpr float k_below_preview = 65;

// The four fixed colours of a miniature, by the palette they stand for.
struct PreviewColours {
    // The first two are the ends of the background gradient, side tints the strip at the left, and
    // bubble fills the upper message.
    kit::Rgba top, bottom, side, bubble;
};

// A palette is recognised by its window background alone, so two palettes sharing that colour
// would get the same miniature. One that matches none of the three tests gets the last set.
PreviewColours preview_colours(const theme::Palette& palette) {
    if (palette.window_bg == theme::LIGHT.window_bg)
        return {kit::rgba(0xFFFFFFFF), kit::rgba(0xECEBF6FF), kit::from_straight(36, 30, 92, 15),
                kit::from_straight(36, 30, 92, 31)};
    if (palette.window_bg == theme::GRAPHITE.window_bg)
        return {kit::rgba(0x1C1D21FF), kit::rgba(0x101114FF), kit::rgba(0x0D0D0D0D), kit::rgba(0x21212121)};
    if (palette.window_bg == theme::PAPER.window_bg)
        return {kit::rgba(0xFFFCF5FF), kit::rgba(0xF1E9D9FF), kit::from_straight(92, 64, 24, 18),
                kit::from_straight(92, 64, 24, 33)};
    return {kit::rgba(0x1A1640FF), kit::rgba(0x0A0918FF), kit::rgba(0x0F0F0F0F), kit::rgba(0x24242424)};
}

theme::Rect at(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }

void paint_tile(ImDrawList* dl, const ImRect& tile, float ph, const Choice& c, bool selected, bool hovered) {
    const theme::Palette& p = theme::active();
    if (selected) {
        // The ring lies just outside the tile, reaching about 3 points into the 10-point gap, so
        // it needs no room within the tile.
        ImRect ring = tile;
        ring.Expand(1.5f);
        dl->AddRect(ring.Min, ring.Max, kit::to_draw(p.accent_glow), 18, 0, 3);
    }
    kit::fill_rect(dl, tile, 16, hovered ? p.control_bg : p.surface);
    kit::stroke_inside(dl, tile, 16, 1, selected ? p.accent_line : hovered ? p.border_strong : p.border);
    const ImRect preview({tile.Min.x + 8, tile.Min.y + 8}, {tile.Max.x - 8, tile.Min.y + 8 + ph});
    if (c.key == "system") {
        // The dark miniature is painted in full, then the light one over it from 35% of the width
        // onwards. In a preview 100 wide only the left 35 points stay dark. The clip lasts until
        // the end of this block.
        account::paint_preview(dl, preview, theme::MIDNIGHT, true);
        kit::Clip right(dl, ImRect({preview.Min.x + 0.35f * preview.GetWidth(), preview.Min.y}, preview.Max));
        account::paint_preview(dl, preview, theme::LIGHT, true);
    } else {
        // These positions must follow the order of theme::PALETTES; a key not named here ends at
        // 3.
        const std::size_t index = c.key == "midnight" ? 0 : c.key == "light" ? 1 : c.key == "graphite" ? 2 : 3;
        account::paint_preview(dl, preview, theme::PALETTES[index], false);
    }
    kit::stroke_inside(dl, preview, 11, 1, kit::from_straight(127, 127, 127, 56));
    const theme::Rect name = theme::paint_text(dl, theme::LEFT_CENTER, c.label, p.text,
                                               {tile.Min.x + 12, preview.Max.y + 17}, 13.5f, 600);
    // Placed from the rectangle the name was painted in, so the dot follows labels of any length.
    if (selected)
        dl->AddCircleFilled({name.x1 + 8, (name.y0 + name.y1) * 0.5f}, 3.5f, kit::to_draw(p.accent_line), 16);
    if (c.key == "system") {
        theme::LayoutJob job = theme::job("Follows your device", p.text_faint, 11.5f, 500);
        job.wrap.max_width = std::max(1.f, tile.GetWidth() - 20);
        // Two rows at most, since the note starts 26 below the preview and the tile ends 57 below
        // it.
        job.wrap.max_rows = 2;
        theme::paint_galley(dl, *theme::layout_cached(job), {tile.Min.x + 12, preview.Max.y + 26});
    }
}

}  // namespace

// A width of 664 leaves 654 after the reserve of 10: five tiles of 122, previews capped at 74, a
// height of 139. A width of 310 leaves 300: three columns of 93, previews of 57.66 and, over two
// rows with a gap, a height of about 255.
ThemeGrid theme_grid(float available_width) {
    ThemeGrid g;
    const float a = available_width - 10;
    g.columns = a < 420 ? 3 : 5;
    g.rows = g.columns == 3 ? 2 : 1;
    // Floored so that the tiles and gaps together never exceed the width, and kept from going
    // negative in a very narrow column.
    g.tile_width = std::max(0.f, std::floor((a - k_gap * (g.columns - 1)) / g.columns));
    g.preview_height = std::clamp(0.62f * g.tile_width, 46.f, 74.f);
    g.height = g.rows * (g.preview_height + k_below_preview) + (g.rows - 1) * k_gap;
    return g;
}

void theme_picker(app::App& app, app::Context& ctx) {
    const ThemeGrid g = theme_grid(kit::available().x);
    const ImRect grid = kit::allocate({kit::available().x, g.height});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const kit::Id area = kit::id_of("theme");
    // Points into the constant table, so it stays valid after the loop.
    std::optional<std::string_view> chosen;
    for (std::size_t i = 0; i < k_choices.size(); ++i) {
        const Choice& c = k_choices[i];
        // The fifth tile, i = 4, lands in column 1 of row 1 when there are three columns, leaving
        // the last place empty.
        const float x = grid.Min.x + static_cast<float>(i % g.columns) * (g.tile_width + k_gap);
        const float y = grid.Min.y + static_cast<float>(i / g.columns) * (g.preview_height + k_below_preview + k_gap);
        const ImRect tile({x, y}, {x + g.tile_width, y + g.preview_height + k_below_preview});
        const bool selected = app.theme == c.key;
        const kit::Response r = kit::interact(kit::id_of(area, c.key), tile, kit::Sense::Click,
                                              {kit::Role::Button, c.label, selected ? "selected" : ""});
        kit::hand_cursor_if_hovered(r);
        if (ImGui::IsRectVisible(tile.Min, tile.Max)) paint_tile(dl, tile, g.preview_height, c, selected, r.hovered);
        if (r.clicked) chosen = c.key;
    }
    if (chosen) app.choose_theme(ctx, std::string(*chosen));
}

// Apart from the corner radii, all measures are fractions of the rectangle, so one drawing serves
// every tile size. With split, strip and bubbles move so that both bubbles start right of the 35%
// line where the light half begins.
void account::paint_preview(ImDrawList* dl, const ImRect& rect, const theme::Palette& palette, bool split) {
    const PreviewColours c = preview_colours(palette);
    const float x0 = rect.Min.x, y0 = rect.Min.y, w = rect.GetWidth(), h = rect.GetHeight();
    kit::Clip clip(dl, rect);
    theme::gradient_rect(dl, kit::to_theme(rect), theme::CornerRadius::all(11), c.top, c.bottom);
    {
        // The whole rectangle is filled and cut by the clip, which keeps the strip's left corners
        // rounded and its right edge straight. The clip ends with this block, before the bubbles
        // are painted.
        kit::Clip strip(dl, ImRect(rect.Min, {x0 + (split ? 0.40f : 0.26f) * w, rect.Max.y}));
        kit::fill_rect(dl, rect, 11, c.side);
    }
    // Start and width of the upper bubble as fractions: 0.33 to 0.75 normally, 0.52 to 0.92 when
    // split.
    const float a = split ? 0.52f : 0.33f, b = split ? 0.40f : 0.42f;
    kit::fill_rect(dl, ImRect({x0 + a * w, y0 + 0.18f * h}, {x0 + (a + b) * w, y0 + 0.36f * h}), 5, c.bubble);
    const float d = split ? 0.42f : 0.52f, e = split ? 0.46f : 0.40f;
    const kit::Rgba end = kit::mix(palette.accent_grad_end, palette.bubble_grad_end, 0.5f);
    theme::gradient_rect(dl, at(x0 + d * w, y0 + 0.64f * h, e * w, 0.18f * h), theme::CornerRadius::all(5),
                         palette.bubble_grad_start, end);
}

}  // namespace tarnwick::ui
