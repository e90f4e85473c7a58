/*
 * Paints one frame of the file-drag hint: a nearly opaque cover, a dashed card centred in it, an
 * icon and a headline. All of it follows `drop_target()`: a value means the drop is accepted and
 * may name the destination, an error carries the headline that says why not. Nothing is kept
 * between calls.
 */
#include "ui/drop_hint.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui {

void drop_hint(const app::App& app) {
    const theme::Palette& p = theme::active();
    const auto target = app.drop_target();
    const bool accepted = static_cast<bool>(target);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImRect area(vp->WorkPos, {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y});
    // A refused drop covers the whole work area, even when a drop rectangle is set.
    if (accepted && app.drop_rect)
        area = ImRect({app.drop_rect->min_x, app.drop_rect->min_y}, {app.drop_rect->max_x, app.drop_rect->max_y});
    ImDrawList* dl = kit::layer_list(kit::Layer::Foreground);
    kit::fill_rect(dl, area, 0, kit::scaled(p.window_bg, 0.96f));
    const ImVec2 c = area.GetCenter();
    // Leaves 14 points on each side and caps the height: an 800 by 600 area gives a 772 by 440
    // card. The floor of 0 keeps a tiny area from turning the card inside out.
    const float w = std::max(0.f, area.GetWidth() - 28), h = std::max(0.f, std::min(area.GetHeight() - 28, 440.f));
    const ImRect card({c.x - w * 0.5f, c.y - h * 0.5f}, {c.x + w * 0.5f, c.y + h * 0.5f});
    if (accepted) kit::fill_rect(dl, card, 16, kit::scaled(p.accent_line, 0.1f));
    ImRect outline = card;
    outline.Expand(-1);
    kit::dashed_outline(dl, outline, 16, 9, 6, 4, 2, accepted ? p.accent_line : p.danger);
    kit::paint_icon(dl, kit::square_at({c.x, c.y - 34}, 44), accepted ? icons::Icon::Upload : icons::Icon::Lock,
                    accepted ? p.accent_text : p.danger);
    const std::string headline = accepted ? std::string("Drop to attach") : target.error();
    theme::paint_text(dl, theme::CENTER_CENTER, headline, p.text, {c.x, c.y + 16}, 18, 700);
    kit::log_widget({kit::id_of("drop-hint"), kit::Role::Label, headline, card});
    if (accepted && !target->empty()) {
        const std::string line = kit::fit("to " + *target, 14, 400, std::max(0.f, w - 40));
        theme::paint_text(dl, theme::CENTER_TOP, line, p.text_muted, {c.x, c.y + 40}, 14, 400);
        kit::log_widget({kit::id_of("drop-hint-target"), kit::Role::Label, line, card});
    }
}

}  // namespace tarnwick::ui
