/*
 * Draws an icon button whose width follows its optional label, with an optional count badge over
 * the corner. The space is allocated and the click read before anything is painted, so hovering
 * lights the button in the same frame. Painting is skipped when the button is out of view, but the
 * response is still returned.
 */
#include "kit/tool_ink.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/badges.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {

// Never below 16, the badge's height, so short texts get a round badge: a text 5 wide gives 16,
// one 20 wide gives 28.
float tool_badge_width(float text_width) { return std::max(std::max(text_width, 8.f) + 8.f, 16.f); }

Response tool_ink(icons::Icon icon, bool active, std::optional<std::string_view> label, float size,
                  std::optional<Rgba> label_colour, std::optional<ToolBadge> badge) {
    const theme::Palette& p = theme::active();
    const float lw = label ? theme::layout_cached(theme::job(*label, p.text, 13.5f, 600))->width : 0.f;
    // The 12 must agree with the offsets used in painting. At size 32 the icon spans 8 to 24 and
    // the label starts at 30, which leaves 14 free on the right.
    const ImRect r = allocate({label ? size + lw + 12 : size, size});
    const std::string_view name = label ? *label : icons::name(icon);
    const Response resp = interact(auto_id(name), r, Sense::Click, {Role::Button, name});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const bool lit = active || resp.hovered;
        if (lit) {
            fill_rect(dl, r, 8, p.control_bg);
            stroke_inside(dl, r, 8, 1, p.border);
        }
        const Rgba ink = lit ? p.text : p.text_muted;
        const float side = std::round(size * 0.5f);
        const float cy = r.GetCenter().y;
        const float ix = label ? r.Min.x + 8 : r.GetCenter().x - side * 0.5f;
        paint_icon(dl, ImRect({ix, cy - side * 0.5f}, {ix + side, cy + side * 0.5f}), icon, ink);
        if (label)
            theme::paint_text(dl, theme::LEFT_CENTER, *label, label_colour.value_or(ink), {ix + side + 6, cy}, 13.5f,
                              600);
        if (badge && badge->count > 0) {
            const std::string text = badge_text(badge->count);
            const float tw = theme::layout_cached(theme::job(text, k_white, 10.5f, 700))->width;
            // The centre lies 3 inside the corner, so a badge 16 high rises 5 above the button's
            // allocated rectangle.
            const ImVec2 c{r.Max.x - 3, r.Min.y + 3};
            const float bw = tool_badge_width(tw);
            const ImRect b({c.x - bw * 0.5f, c.y - 8}, {c.x + bw * 0.5f, c.y + 8});
            fill_rect(dl, b, 8, badge->flagged ? p.warning : p.accent_solid);
            theme::paint_text(dl, theme::CENTER_CENTER, text, badge->flagged ? rgba(0x1d1405ff) : k_white,
                              b.GetCenter(), 10.5f, 700);
        }
    }
    hand_cursor_if_hovered(resp);
    return resp;
}

}  // namespace tarnwick::ui::kit
