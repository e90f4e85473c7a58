/*
 * Draws the pill and reports its click by setting `requests_open`; the dialog itself is opened
 * elsewhere from that flag. The width is computed before the space is allocated, so the text is
 * measured first with the same size and weight it is later painted with. Interaction runs even
 * when the pill is scrolled out of view, and just the painting is skipped.
 */
#include "ui/home/requests_pill.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/home/contact_act.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui {

void requests_pill(app::App& app) {
    const std::size_t n = home::incoming_requests(app.contact_rows);
    if (n == 0) return;
    const theme::Palette& p = theme::active();
    const std::string_view words = app.narrow ? "" : n == 1 ? "Contact request" : "Contact requests";
    const float extra =
        words.empty() ? 0 : theme::layout_cached(theme::job(words, p.accent_text, 13.5f, 600))->width + 8;
    // 35 leads up to the words, 18 is the badge's diameter and 12 the space after it. Without
    // words the pill is 65 wide. The badge centre below, 21 from the right, is that 12 plus the
    // radius of 9.
    const ImRect r = kit::allocate({35 + extra + 18 + 12, 36});
    // Capped so the number fits the fixed badge: 150 requests show as 99.
    const std::string count = std::to_string(std::min<std::size_t>(n, 99));
    const kit::Response resp = kit::interact(kit::id_of("requests-pill"), r, kit::Sense::Click,
                                             {kit::Role::Button, words.empty() ? "Contact requests" : words, count});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const float cy = r.GetCenter().y;
        // The pill stays lit while the dialog is open, even without the pointer on it.
        const bool lit = resp.hovered || app.requests_open;
        kit::fill_rect(dl, r, kit::k_pill, lit ? kit::scaled(p.accent_soft, 1.5f) : p.accent_soft);
        kit::stroke_inside(dl, r, kit::k_pill, 1, kit::scaled(p.accent_text, 0.35f));
        kit::paint_icon(dl, kit::square_at({r.Min.x + 19, cy}, 16), icons::Icon::UserPlus, p.accent_text);
        if (!words.empty())
            theme::paint_text(dl, theme::LEFT_CENTER, words, p.accent_text, {r.Min.x + 35, cy}, 13.5f, 600);
        const ImVec2 badge{r.Max.x - 21, cy};
        dl->AddCircleFilled(badge, 9, kit::to_draw(p.accent_solid), 24);
        theme::paint_text(dl, theme::CENTER_CENTER, count, kit::k_white, badge, 11, 700);
    }
    kit::hover_text(resp, "Contact requests");
    kit::hand_cursor_if_hovered(resp);
    if (resp.clicked) app.requests_open = true;
}

}  // namespace tarnwick::ui
