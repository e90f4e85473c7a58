/*
 * Runs a small popup as a state machine on the app's fields: an engaged reaction menu means it is
 * drawn, and the stored anchor says where. Each frame it finds its place, draws its cells and
 * notes a click, then acts on that click after the area has ended. The outcome is a reaction, a
 * handover to the full picker, or a check for a dismissing press or Escape.
 */
#include "ui/conversation/quick_reactions.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "rich/layout.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/pictures.hpp"
#include "kit/input.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::chat {

const std::array<std::string_view, 6> QUICK_REACTIONS = {
    "\xF0\x9F\x91\x8D", "\xE2\x9D\xA4\xEF\xB8\x8F", "\xF0\x9F\x98\x82",
    "\xF0\x9F\x94\xA5", "\xF0\x9F\x8E\x89",         "\xF0\x9F\x99\x8F",
};

namespace {

// Seven cells of 42 with 6 at both ends make 7 * 42 + 12 = 306, and 42 + 12 = 54 high. The placing
// and the cell loop repeat these numbers, so they must change together.
constexpr ImVec2 k_size{306, 54};

ImRect rect_of(const app::Rect& r) { return {{r.min_x, r.min_y}, {r.max_x, r.max_y}}; }

ImRect content_rect() {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    return {vp->WorkPos, {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y}};
}

}  // namespace

// 153 is half the width, 312 the width plus 6, and 60 the height plus 6. With content starting at
// 0, 0, an anchor centred at x 100 gives -53, raised to 6; an anchor top at 50 gives y -10, less
// than 4, so the popup goes 6 below the anchor. The inner max keeps the upper bound from dropping
// under the lower one in a narrow window, as std::clamp requires.
ImVec2 quick_reactions_place(const ImRect& anchor, const ImRect& content) {
    const float lo = content.Min.x + 6;
    const float x = std::clamp(anchor.GetCenter().x - 153, lo, std::max(content.Max.x - 312, lo));
    float y = anchor.Min.y - 60;
    if (y < content.Min.y + 4) y = anchor.Max.y + 6;
    return {x, y};
}

void quick_reactions(app::App& app) {
    if (!app.reaction_menu) return;
    // A copy, since the handover below resets the menu before it uses the message id.
    const std::string message = *app.reaction_menu;
    const theme::Palette& p = theme::active();
    const ImRect anchor = rect_of(app.emoji_anchor);
    const ImVec2 at = quick_reactions_place(anchor, content_rect());
    const kit::Id id = kit::id_of("react-picker");
    kit::begin_area_sized(id, at, k_size);
    const ImRect r = kit::allocate(k_size);
    kit::interact(kit::id_of(id, "body"), r, kit::Sense::Hover);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    {
        // The shadow reaches beyond the popup's own rectangle, so the clip is set to the whole
        // content area for this block.
        kit::Clip all(dl, content_rect(), false);
        ImRect s = r;
        s.Translate({0, 18});
        kit::shadow(dl, s, kit::k_pill, p.shadow, 50);
    }
    kit::fill_rect(dl, r, kit::k_pill, p.popup_bg);
    kit::stroke_inside(dl, r, kit::k_pill, 1, p.border_strong);
    std::optional<std::string_view> picked;
    bool more = false;
    for (int i = 0; i < 7; ++i) {
        const float x = r.Min.x + 6 + 42 * static_cast<float>(i);
        const ImRect cell({x, r.Min.y + 6}, {x + 42, r.Min.y + 48});
        // Index 6 lies past the end of the six emoji, so the lookups below depend on this test.
        const bool is_more = i == 6;
        const kit::Id cell_id = is_more ? kit::id_of(id, "react-more") : kit::id_of(id, "react", i);
        const kit::Response resp =
            kit::interact(cell_id, cell, kit::Sense::Click,
                          {kit::Role::Button, is_more ? std::string_view("More emoji") : QUICK_REACTIONS[i]});
        const ImVec2 c = cell.GetCenter();
        if (resp.hovered) dl->AddCircleFilled(c, 21, kit::to_draw(p.control_hover_bg));
        kit::hand_cursor_if_hovered(resp);
        if (is_more) {
            kit::paint_icon(dl, kit::square_at(c, 20), icons::Icon::Plus, p.text_muted);
            kit::hover_text(resp, "More emoji");
            more |= resp.clicked;
        } else {
            const float side = resp.hovered ? 32.f : 28.f;
            rich::emoji_text(emoji_pictures(app), dl,
                             {c.x - side * 0.5f, c.y - side * 0.5f, c.x + side * 0.5f, c.y + side * 0.5f},
                             QUICK_REACTIONS[i]);
            if (resp.clicked) picked = QUICK_REACTIONS[i];
        }
    }
    kit::end_area();
    if (picked) {
        app.toggle_reaction(message, std::string(*picked));
        app.note_recent_emoji(std::string(*picked));
        app.actions_for.reset();
    } else if (more) {
        app.reaction_menu.reset();
        app.emoji_target = message;
        app.emoji_query.clear();
        app.emoji_open = true;
        app.emoji_anchor = app::Rect{r.Min.x, r.Min.y, r.Max.x, r.Max.y};
    } else {
        const ImVec2 m = ImGui::GetIO().MousePos;
        // A press on the anchor does not count as outside; it is left to the button there.
        const bool outside = kit::pointer_pressed() && ImGui::IsMousePosValid(&m) && !r.Contains(m) &&
                             !anchor.Contains(m);
        if (outside || kit::key_pressed(ImGuiKey_Escape)) app.reaction_menu.reset();
    }
}

}  // namespace tarnwick::ui::chat
