/*
 * Paints the frame of a single-line field and has edit_text run the edit inside it. The frame
 * reserves the space itself and passes its inner area as the place for the text, while its full
 * rectangle takes the presses, so a click on the icon or the padding also focuses the field.
 */
#include "kit/field.hpp"

#include <imgui_internal.h>

#include "theme/palette.hpp"
#include "kit/focus.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::kit {

float field_font_size(float height) { return height >= 44 ? 15.f : 14.f; }

EditResponse field_with(Id id, std::string& text, std::string_view hint, float height, std::optional<icons::Icon> icon,
                        float radius, bool password, bool keep_focus) {
    const theme::Palette& p = theme::active();
    const ImRect r = allocate({available().x, height});
    // With an icon the text starts 38 points in: the icon is 16 wide and centred at 21, so it ends
    // at 29 and leaves a gap of 9.
    const ImRect area({r.Min.x + (icon ? 38.f : 14.f), r.Min.y}, {r.Max.x - 12.f, r.Max.y});
    // Focus as of the last frame: the ring shows without a frame's delay.
    const bool focused = has_focus(id);
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (focused) {
            ImRect ring = r;
            ring.Expand(1.5f);
            stroke_outside(dl, ring, radius, 3, p.accent_glow);
        }
        fill_rect(dl, r, radius, p.inset_bg);
        stroke_inside(dl, r, radius, 1, focused ? p.accent_line : p.border);
        if (icon) paint_icon(dl, square_at({r.Min.x + 21, r.GetCenter().y}, 16), *icon, p.text_faint);
    }
    EditOptions o;
    o.width = area.GetWidth();
    o.height = area.GetHeight();
    o.font_size = field_font_size(height);
    o.colour = p.text;
    o.hint = hint;
    o.hint_colour = p.text_faint;
    o.password = password;
    o.enter = keep_focus ? EnterKey::KeepsFocus : EnterKey::EndsEditing;
    o.place = area;
    o.hit = r;
    return edit_text(id, text, o);
}

void reveal_focused(Id) {}

}  // namespace tarnwick::ui::kit
