// The dashboard's Conversations card: heading and the scrolled list of
// private conversations, or the empty state.
#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/home/home.hpp"
#include "ui/home/row_parts.hpp"
#include "ui/home/rows.hpp"
#include "kit/cards.hpp"
#include "kit/layout.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::home {

// The order matters: the larger soft disc goes down first and the smaller one over it, which
// leaves the soft colour as a ring.
void unread_dot(ImDrawList* dl, ImVec2 centre, float outer, float inner) {
    const theme::Palette& p = theme::active();
    dl->AddCircleFilled(centre, outer, kit::to_draw(p.accent_soft), 24);
    dl->AddCircleFilled(centre, inner, kit::to_draw(p.accent_text), 24);
}

// The hover square is 14 points wide, a little more than the dot's 12 (twice the outer radius of
// 6), so the hint is easier to hit.
void room_unread_dot(ImDrawList* dl, kit::Id id, ImVec2 centre) {
    unread_dot(dl, centre, 6, 4);
    const kit::Response r = kit::interact(id, kit::square_at(centre, 14), kit::Sense::Hover);
    kit::hover_text(r, "Unread messages");
}

// Returns a copy of the clicked row's peer id and leaves the acting to the caller, so nothing
// changes `app.contacts` from here while its rows are being drawn. With `ignore_selected`, a click
// on the conversation already open is dropped and the result stays empty.
std::optional<std::string> conversation_list(app::App& app, float avatar, float gap, bool ignore_selected) {
    std::optional<std::string> clicked;
    // The height has to agree with what `conversation_row_at` expects around the avatar: 38 gives
    // rows of 54.
    fixed_rows(app.contacts.size(), avatar + 16, gap, [&](std::size_t i, const ImRect& r) {
        const app::Contact& c = app.contacts[i];
        const bool selected = app.view.is_pm() && app.view.peer == c.peer_id;
        std::optional<std::string_view> photo;
        // A view of the contact's own string, not a copy; it is only used for this row's call.
        if (c.photo) photo = *c.photo;
        const std::string name = app.contact_name(c.peer_id);
        if (conversation_row_at(app, r, c.peer_id, name, avatar, c.preview, photo, c.unread, c.last_ts, selected) &&
            !(ignore_selected && selected))
            clicked = c.peer_id;
    });
    return clicked;
}

void conversations(app::App& app) {
    // With no vertical item spacing, the gaps around the heading are exactly the `space` calls: 4
    // above and 14 below.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    kit::space(4);
    kit::card_heading(icons::Icon::Message, "Conversations");
    kit::space(14);
    kit::begin_scroll(kit::id_of("dash-conversations"));
    // Pushed inside the scroll area and popped before it closes, so the two style changes nest
    // with it. An early return between them would leave the style stack unbalanced.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 2});
    std::optional<std::string> clicked;
    if (app.contacts.empty())
        empty(icons::Icon::Message, "No conversations yet", "Open a contact, or someone from a room, to start one.");
    else
        clicked = conversation_list(app, 38, 2, false);
    ImGui::PopStyleVar();
    kit::end_scroll();
    ImGui::PopStyleVar();
    if (clicked) app.open_pm(*clicked);
}

}  // namespace tarnwick::ui::home
