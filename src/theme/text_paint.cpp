/*
 * Draws a laid-out galley into an ImGui draw list, text first and colour emoji after it. One pass
 * over the rows culls against the clip rectangle, emits a textured quad per visible font glyph and
 * sets emoji pictures aside; a second pass draws those from their own textures. Font, scale and
 * colour are looked up when the section changes and hold across the glyphs and rows in between.
 */
#include "theme/text_paint.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "theme/emoji_font.hpp"
#include "theme/fonts.hpp"
#include "theme/scale.hpp"

namespace tarnwick::theme {

void paint_galley(ImDrawList* dl, const Galley& galley, ImVec2 pos, float opacity) {
    if (!dl || galley.rows.empty()) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImTextureID tex = atlas->TexID;
    // Pushing only on a change lets the text join the current draw command; the pop below has to
    // follow the same flag.
    const bool push = dl->_CmdHeader.TextureId != tex;
    if (push) dl->PushTextureID(tex);
    // Whole pixels for the block's corner keep glyph edges crisp.
    pos.x = std::floor(pos.x);
    pos.y = std::floor(pos.y);
    const ImVec4 clip = dl->_CmdHeader.ClipRect;

    // Stands for no section yet, so the first glyph that is not hidden loads its font and colour.
    std::uint32_t section = UINT32_MAX;
    ImFont* font = nullptr;
    float scale = 1;
    ImU32 col = 0;
    // Emoji are drawn after the text, from their own texture, in one go.
    struct Picture {
        Rect at;
        emoji::Tile tile;
        ImU32 tint;
    };
    std::vector<Picture> pictures;
    std::u32string cluster;
    const float ppp = theme::pixels_per_point();
    for (const Row& row : galley.rows) {
        if (pos.y + row.top > clip.w || pos.y + row.top + row.height < clip.y) continue;
        for (std::size_t gi = 0; gi < row.glyphs.size(); ++gi) {
            const Glyph& g = row.glyphs[gi];
            if (g.hidden) continue;
            if (g.section != section) {
                section = g.section;
                const TextFormat& f = galley.job.sections[section].format;
                font = fonts().find(f.font());
                // The face may be held at another size than the wanted one: 14-point text over a
                // FontSize of 28 draws at scale 0.5.
                scale = font && font->FontSize > 0 ? f.size / font->FontSize : 1;
                col = to_draw(f.color, opacity * theme::opacity());
            }
            if (!font || (col & IM_COL32_A_MASK) == 0) continue;
            if (g.emoji > 0) {
                cluster.clear();
                // The hidden glyphs after the first still carry their characters, and the row
                // keeps text order, so the cluster can be read back from here.
                for (std::size_t k = gi; k < gi + g.emoji && k < row.glyphs.size(); ++k) cluster.push_back(row.glyphs[k].ch);
                const float size = galley.job.sections[section].format.size;
                const auto tile = emoji::tile(cluster, static_cast<int>(std::lround(emoji::height(size) * ppp)));
                if (tile) {
                    // Centred in its room and its row, on whole pixels; a
                    // sequence the font draws in parts is squeezed into the room.
                    const float h = tile->height_px / ppp;
                    const float w = std::min(tile->width_px / ppp, g.advance);
                    // Rounding happens in pixels, not points: at 1.5 pixels per point, 10.4
                    // becomes 15.6, then 16, then about 10.67 points.
                    const float x = std::round((pos.x + g.x + (g.advance - w) / 2) * ppp) / ppp;
                    const float y = std::round((pos.y + g.y + (g.height - h) / 2) * ppp) / ppp;
                    // White leaves the picture's own colours as they are; only the alpha follows
                    // the opacity, 127 at one half.
                    const ImU32 tint = IM_COL32(255, 255, 255, static_cast<int>(255 * opacity * theme::opacity()));
                    pictures.push_back({{x, y, x + w, y + h}, *tile, tint});
                    continue;
                }
                // No picture (no renderer, or the font lacks it): its first character as text.
            }
            const ImFontGlyph* fg = font->FindGlyph(static_cast<ImWchar>(g.ch));
            if (!fg || !fg->Visible) continue;
            const float x = pos.x + g.x, y = pos.y + g.y;
            const ImVec2 a{x + fg->X0 * scale, y + fg->Y0 * scale}, b{x + fg->X1 * scale, y + fg->Y1 * scale};
            if (a.x > clip.z || b.x < clip.x) continue;
            // The reservation has to match what PrimRectUV writes: six indices and four vertices
            // for a quad.
            dl->PrimReserve(6, 4);
            dl->PrimRectUV(a, b, {fg->U0, fg->V0}, {fg->U1, fg->V1}, col);
        }
    }
    if (push) dl->PopTextureID();
    // Neighbours with one texture share a push, and the order is kept, so textures A A B A take
    // three.
    for (std::size_t i = 0; i < pictures.size();) {
        const ImTextureID t = pictures[i].tile.texture;
        dl->PushTextureID(t);
        for (; i < pictures.size() && pictures[i].tile.texture == t; ++i) {
            const Picture& p = pictures[i];
            dl->PrimReserve(6, 4);
            dl->PrimRectUV({p.at.x0, p.at.y0}, {p.at.x1, p.at.y1}, p.tile.uv0, p.tile.uv1, p.tint);
        }
        dl->PopTextureID();
    }
}

}  // namespace tarnwick::theme
