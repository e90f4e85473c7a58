/*
 * Lays out a row of equally wide tabs over the available width, takes their clicks and paints each
 * with its label, an optional icon and an optional count badge. Input is handled before painting,
 * so a strip scrolled out of view still registers its tabs. The passed selection alone decides the
 * highlight: a click shows once the caller passes the new index back.
 */
#include "kit/segmented.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/badges.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {

std::optional<std::size_t> segmented(std::span<const Segment> segments, std::size_t selected, float height,
                                     float font_size) {
    const theme::Palette& p = theme::active();
    const ImRect strip = allocate({available().x, height});
    // Hashed with the window's id stack, so two strips in one window need different ids pushed
    // around them.
    const Id area = ImGui::GetID("segmented");
    interact(id_of(area, "strip"), strip, Sense::Hover, {Role::Other, "segmented"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const bool visible = ImGui::IsRectVisible(strip.Min, strip.Max);
    if (visible) {
        fill_rect(dl, strip, k_pill, p.inset_bg);
        stroke_inside(dl, strip, k_pill, 1, p.border);
    }
    const std::size_t n = segments.size();
    // Leaves before n - 1 wraps around and the width is divided by zero; the empty strip is
    // already laid out and painted.
    if (n == 0) return std::nullopt;
    // Margins of 3 at both ends and gaps of 3 between tabs: a strip 306 wide with three tabs gives
    // (306 - 6 - 6) / 3 = 98, with tabs starting at 3, 104 and 205.
    const float w = (strip.GetWidth() - 6 - 3 * static_cast<float>(n - 1)) / static_cast<float>(n);
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < n; ++i) {
        const Segment& seg = segments[i];
        const float x = strip.Min.x + 3 + static_cast<float>(i) * (w + 3);
        const ImRect r({x, strip.Min.y + 3}, {x + w, strip.Max.y - 3});
        const bool is_selected = i == selected;
        // The index keeps tabs with equal labels apart.
        const Id id = id_of(id_of(area, "segment", static_cast<std::int64_t>(i)), seg.label);
        const Response resp = interact(id, r, Sense::Click, {Role::Tab, seg.label, is_selected ? "selected" : ""});
        hand_cursor_if_hovered(resp);
        if (resp.clicked) clicked = i;
        if (!visible) continue;
        Rgba content = resp.hovered ? p.text : p.text_muted;
        if (is_selected) {
            accent_fill(dl, r, k_pill);
            content = k_white;
        } else if (resp.hovered) {
            fill_rect(dl, r, k_pill, p.control_hover_bg);
        }
        const float lw = theme::layout_cached(theme::job(seg.label, content, font_size, 600))->width;
        // A label 40 wide at font size 13 with icon and badge takes 40 + 19 + 23 = 82, so drawing
        // starts 41 left of the centre.
        const float block = lw + (seg.icon ? font_size + 6 : 0) + (seg.count > 0 ? 23 : 0);
        const ImVec2 c = r.GetCenter();
        float at = c.x - block * 0.5f;
        if (seg.icon) {
            paint_icon(dl, square_at({at + font_size * 0.5f, c.y}, font_size), *seg.icon, content);
            at += font_size + 6;
        }
        theme::paint_text(dl, theme::LEFT_CENTER, seg.label, content, {at, c.y}, font_size, 600);
        if (seg.count > 0) {
            const std::string text = segment_badge_text(seg.count);
            const float bx = at + lw + 6;
            const ImRect badge({bx, c.y - 8.5f}, {bx + pill_width(text), c.y + 8.5f});
            fill_rect(dl, badge, 9, is_selected ? k_white : p.accent_text);
            theme::paint_text(dl, theme::CENTER_CENTER, text, is_selected ? p.accent_solid : p.window_bg,
                              badge.GetCenter(), 10.5f, 700);
        }
    }
    return clicked;
}

}  // namespace tarnwick::ui::kit
