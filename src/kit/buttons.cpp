/*
 * Lays out, paints and reports the app's text buttons. Each one measures its text, allocates a
 * rectangle, registers the interaction, paints if the rectangle is visible, and returns the
 * response. The interaction has to come before painting because hover picks the colours. Primary
 * and secondary derive their sizes from the height and share one routine for icon and text; the
 * two danger styles use a fixed text size and carry no icon.
 */
#include "kit/buttons.hpp"

#include <imgui_internal.h>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {
namespace {

float text_width(std::string_view text, float size, int weight) {
    // Empty text skips the layout and counts as no width.
    if (text.empty()) return 0;
    return theme::layout_cached(theme::job(text, theme::WHITE, size, weight))->width;
}

// Icon, 7 points, text: one block centred on the rectangle.
void paint_content(ImDrawList* dl, const ImRect& r, const ButtonSizes& s, std::optional<icons::Icon> icon,
                   std::string_view text, float text_w, Rgba colour) {
    const ImVec2 c = r.GetCenter();
    // `gap` already includes the icon's side. With a text 60 wide and a gap of 23 the block is 83
    // wide: it starts 41.5 left of the centre, and the text begins 23 after that. Without an icon
    // the gap is 0 and the text alone is centred.
    const float start = c.x - (text_w + s.gap) * 0.5f;
    if (icon) paint_icon(dl, square_at({start + s.icon * 0.5f, c.y}, s.icon), *icon, colour);
    // Weight 600 must match the weight the callers measured with, or the block drifts off centre.
    theme::paint_text(dl, theme::LEFT_CENTER, text, colour, {start + s.gap, c.y}, s.font, 600);
}

}  // namespace

// The thresholds differ: the icon grows at 34 but text and padding only at 40, so a 36-high button
// pairs a 16-point icon with 13-point text.
ButtonSizes primary_sizes(float h, bool with_icon) {
    ButtonSizes s;
    s.font = h >= 40 ? 15.f : 13.f;
    s.icon = h >= 34 ? 16.f : 14.f;
    s.gap = with_icon ? s.icon + 7.f : 0.f;
    s.pad = h >= 40 ? 44.f : 26.f;
    return s;
}

ButtonSizes secondary_sizes(float h, bool with_icon) {
    // Icon and gap are taken over from the primary sizes; only font and padding are replaced
    // below.
    ButtonSizes s = primary_sizes(h, with_icon);
    s.font = h >= 40 ? 14.5f : 13.f;
    s.pad = h >= 40 ? 36.f : 24.f;
    return s;
}

float button_width(const ButtonSizes& s, float text_w, bool fill, float width) {
    // A primary button 40 high with an icon and a text 60 wide gets 60 + 23 + 44 = 127. With
    // `fill` the text is not considered, so the caller's width has to be large enough.
    return fill ? width : text_w + s.gap + s.pad;
}

Response primary(std::optional<icons::Icon> icon, std::string_view text, bool fill, float height, float width,
                 bool enabled) {
    const ButtonSizes s = primary_sizes(height, icon.has_value());
    const float tw = text_width(text, s.font, 600);
    const Id id = auto_id(text);
    const ImRect r = allocate({button_width(s, tw, fill, width), height});
    // A disabled button senses hover only, yet still goes through the same interaction call and
    // takes the same space.
    const Response resp = interact(id, r, enabled ? Sense::Click : Sense::Hover, {Role::Button, text}, enabled);
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const theme::Palette& p = theme::active();
        // The glow is drawn before the fill so that the button covers its middle; the shift of 6
        // lets it show mostly below.
        if (enabled && resp.hovered) {
            ImRect glow = r;
            glow.Translate({0, 6});
            shadow(dl, glow, k_pill, scaled(p.accent_glow, 0.7f), 20);
        }
        if (enabled) {
            accent_fill(dl, r, k_pill, 1.f);
            paint_content(dl, r, s, icon, text, tw, k_white);
        } else {
            // Faded accent reads as enabled on dark palettes: a disabled button is plain.
            fill_rect(dl, r, k_pill, p.control_bg);
            stroke_inside(dl, r, k_pill, 1, p.border);
            paint_content(dl, r, s, icon, text, tw, p.text_faint);
        }
    }
    hand_cursor_if_hovered(resp);
    return resp;
}

Response secondary(std::optional<icons::Icon> icon, std::string_view text, bool fill, float height, float width,
                   Rgba text_colour) {
    // There is no disabled form here: the caller picks the text colour, while ground and border
    // follow the hover state.
    const ButtonSizes s = secondary_sizes(height, icon.has_value());
    const float tw = text_width(text, s.font, 600);
    const Id id = auto_id(text);
    const ImRect r = allocate({button_width(s, tw, fill, width), height});
    const Response resp = interact(id, r, Sense::Click, {Role::Button, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const theme::Palette& p = theme::active();
        fill_rect(dl, r, 8, resp.hovered ? p.control_hover_bg : p.control_bg);
        stroke_inside(dl, r, 8, 1, resp.hovered ? p.border_strong : p.border);
        paint_content(dl, r, s, icon, text, tw, text_colour);
    }
    // Done outside the visibility test, as it depends on the response alone.
    hand_cursor_if_hovered(resp);
    return resp;
}

Response danger(std::string_view text, bool fill, float height, float width) {
    const float tw = text_width(text, 14, 600);
    const Id id = auto_id(text);
    // The 36 is the padding for both sides together, at whatever height: a text 50 wide gives 86.
    // It is used only when the width follows the text.
    const ImRect r = allocate({fill ? width : tw + 36, height});
    const Response resp = interact(id, r, Sense::Click, {Role::Button, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const theme::Palette& p = theme::active();
        // Hover strengthens the soft tint by a factor of 1.6; the text keeps the full danger
        // colour in both states.
        fill_rect(dl, r, 8, resp.hovered ? scaled(p.danger_soft, 1.6f) : p.danger_soft);
        stroke_inside(dl, r, 8, 1, scaled(p.danger, 0.35f));
        theme::paint_text(dl, theme::CENTER_CENTER, text, p.danger, r.GetCenter(), 14, 600);
    }
    hand_cursor_if_hovered(resp);
    return resp;
}

Response danger_solid(std::string_view text, float height) {
    const float tw = text_width(text, 14, 600);
    // The width always follows the text, as this style takes no width from the caller.
    const ImRect r = allocate({tw + 36, height});
    const Response resp = interact(auto_id(text), r, Sense::Click, {Role::Button, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const theme::Palette& p = theme::active();
        fill_rect(dl, r, 8, resp.hovered ? scaled(p.danger, 1.12f) : p.danger);
        theme::paint_text(dl, theme::CENTER_CENTER, text, p.dark ? p.window_bg : theme::WHITE, r.GetCenter(), 14, 600);
    }
    hand_cursor_if_hovered(resp);
    return resp;
}

}  // namespace tarnwick::ui::kit
