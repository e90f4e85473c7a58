/*
 * Paints the card surface and the small passive pieces placed on it. A card draws its background,
 * then runs the caller's body inside a region opened on the shrunken rectangle, so whatever the
 * body allocates lands within the padding. Heading, rule and text line each take space from the
 * current layout, register for hover only and paint when visible.
 */
#include "kit/cards.hpp"

#include <cmath>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "theme/theme.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::kit {

void card_bg(ImDrawList* dl, const ImRect& rect) {
    const theme::Palette& p = theme::active();
    ImRect moved = rect;
    moved.Translate({0, 8});
    // Painting runs from back to front: the shadow, moved 8 down, then the window's ground, then
    // the surface. The ground in between keeps the shadow from showing through a surface that is
    // not opaque.
    shadow(dl, moved, 16, scaled(p.shadow, 0.7f), 26);
    fill_rect(dl, rect, 16, p.window_bg);
    fill_rect(dl, rect, 16, p.surface);
    stroke_inside(dl, rect, 16, 1, p.border);
}

void card_at(Id id, const ImRect& rect, float padding, const std::function<void()>& body) {
    card_bg(ImGui::GetWindowDrawList(), rect);
    ImRect inner = rect;
    // A negative expansion shrinks each side, so 300 wide with a padding of 16 leaves 268.
    inner.Expand(-padding);
    // The region must be closed again after the body, so the two calls stay paired around it.
    begin_region(id, inner);
    body();
    end_region();
}

Response card_heading(icons::Icon icon, std::string_view text) {
    const theme::Palette& p = theme::active();
    auto galley = theme::layout_cached(caps(text, p.text_faint, 11.5f));
    const float h = theme::spacing().interact_height;
    // The icon's 15 and a space of 8 put the text at 23, the offset used when painting below.
    const ImRect r = allocate({15 + 8 + galley->width, h});
    const Response resp = interact(auto_id(text), r, Sense::Hover, {Role::Label, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const float cy = r.GetCenter().y;
        paint_icon(dl, square_at({r.Min.x + 7.5f, cy}, 15), icon, p.accent_text);
        theme::paint_galley(dl, *galley, {r.Min.x + 23, cy - galley->height * 0.5f});
    }
    return resp;
}

void rule() {
    const ImRect r = allocate({available().x, 9});
    interact(auto_id("rule"), r, Sense::Hover, {Role::Other, "rule"});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    // Dropping the fraction and adding a half gives the line the same place within its point
    // wherever the row lands: centres of 104.2 and 104.9 both give 104.5.
    const float y = std::floor(r.GetCenter().y) + 0.5f;
    ImGui::GetWindowDrawList()->AddLine({r.Min.x, y}, {r.Max.x, y}, to_draw(theme::active().border), 1);
}

Response text_line(std::string_view text, Rgba colour, float size, int weight, float max_width) {
    const std::string shown = fit(text, size, weight, max_width);
    auto galley = theme::layout_cached(theme::job(shown, colour, size, weight));
    const ImRect r = allocate({galley->width, galley->height});
    // The id comes from the full text, so it does not change when a new width shortens what is
    // shown; the label reports the shown text.
    const Response resp = interact(auto_id(text), r, Sense::Hover, {Role::Label, shown});
    if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), *galley, r.Min);
    return resp;
}

}  // namespace tarnwick::ui::kit
