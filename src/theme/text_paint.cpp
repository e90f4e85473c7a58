#include "theme/text_paint.hpp"

#include <cmath>

#include "theme/fonts.hpp"

namespace tarnwick::theme {

void paint_galley(ImDrawList* dl, const Galley& galley, ImVec2 pos, float opacity) {
    if (!dl || galley.rows.empty()) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImTextureID tex = atlas->TexID;
    const bool push = dl->_CmdHeader.TextureId != tex;
    if (push) dl->PushTextureID(tex);
    // Whole pixels for the block's corner keep glyph edges crisp.
    pos.x = std::floor(pos.x);
    pos.y = std::floor(pos.y);
    const ImVec4 clip = dl->_CmdHeader.ClipRect;

    std::uint32_t section = UINT32_MAX;
    ImFont* font = nullptr;
    float scale = 1;
    ImU32 col = 0;
    for (const Row& row : galley.rows) {
        if (pos.y + row.top > clip.w || pos.y + row.top + row.height < clip.y) continue;
        for (const Glyph& g : row.glyphs) {
            if (g.section != section) {
                section = g.section;
                const TextFormat& f = galley.job.sections[section].format;
                font = fonts().find(f.font());
                scale = font && font->FontSize > 0 ? f.size / font->FontSize : 1;
                col = to_draw(f.color, opacity * theme::opacity());
            }
            if (!font || (col & IM_COL32_A_MASK) == 0) continue;
            const ImFontGlyph* fg = font->FindGlyph(static_cast<ImWchar>(g.ch));
            if (!fg || !fg->Visible) continue;
            const float x = pos.x + g.x, y = pos.y + g.y;
            const ImVec2 a{x + fg->X0 * scale, y + fg->Y0 * scale}, b{x + fg->X1 * scale, y + fg->Y1 * scale};
            if (a.x > clip.z || b.x < clip.x) continue;
            dl->PrimReserve(6, 4);
            dl->PrimRectUV(a, b, {fg->U0, fg->V0}, {fg->U1, fg->V1}, col);
        }
    }
    if (push) dl->PopTextureID();
}

}  // namespace tarnwick::theme
