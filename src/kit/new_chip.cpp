/*
 * Lays the label out first because the chip's width follows from it, then paints a 17 high pill
 * leftwards from the given edge and centres the text on it.
 */
#include "kit/new_chip.hpp"

#include <imgui_internal.h>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {

float paint_new_chip(ImDrawList* dl, float right, float centre_y) {
    const theme::Palette& p = theme::active();
    theme::LayoutJob job = theme::job("NEW", p.accent_text, 10, 700);
    job.sections[0].format.extra_letter_spacing = 0.4f;
    auto galley = theme::layout_cached(job);
    // Leaves 7 on each side: a 22 wide label makes a 36 wide chip.
    const float w = galley->width + 14;
    const ImRect chip({right - w, centre_y - 8.5f}, {right, centre_y + 8.5f});
    fill_rect(dl, chip, k_pill, p.accent_soft);
    const ImVec2 c = chip.GetCenter();
    theme::paint_galley(dl, *galley, {c.x - galley->width * 0.5f, c.y - galley->height * 0.5f});
    return chip.Min.x;
}

}  // namespace tarnwick::ui::kit
