// "My contacts": the empty state, the no-match line, or the groups
// "Requests", "Contacts" and "Sent" with their rows, the nickname editor in
// place of the contact being renamed, and the "More" menu of a contact.
#include <imgui_internal.h>

#include <fmt/format.h>

#include <string>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/home/contact_rows.hpp"
#include "ui/home/contacts_card.hpp"
#include "ui/home/home.hpp"
#include "kit/buttons.hpp"
#include "kit/cards.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/menu_row.hpp"
#include "kit/overlay.hpp"
#include "kit/shapes.hpp"
#include "ui/sign_in/login_card.hpp"

namespace tarnwick::ui::home {
namespace {

constexpr float k_menu_width = 196;

// One id with three uses: the popup's own id, the memory slot holding the row id of the contact
// whose menu is open, and the parent of the "anchor" slot with the button's rectangle. As there is
// one slot, at most one menu is open at a time.
const kit::Id k_menu = kit::id_of("contact-menu");

// Passes on the account's name even when the list shows a nickname; a missing role becomes an
// empty string.
Act::Message message_of(const protocol::ContactRow& row) {
    return Act::Message{row.name, row.role.value_or(""), row.photo_url, row.user_id};
}

void request_rows(app::App& app, const std::vector<const protocol::ContactRow*>& rows, Act& act) {
    const theme::Palette& p = theme::active();
    for (const auto* row : rows) {
        // Asked before the look is built, so a skipped row costs neither its strings nor its
        // buttons.
        if (skip_unseen_row()) continue;
        RowLook look{row->user_id, row->name, row->name, row->photo_url, "Wants to connect", p.text_faint,
                     row->username};
        look.buttons = {{"accept", icons::Icon::Check, true, "Accept"}, {"decline", icons::Icon::X, false, "Decline"}};
        const RowClick c = contact_row(app, look);
        // `c.button` is the index into `look.buttons`, so these numbers follow the order above: 0
        // accepts, 1 declines. Without a click it is empty and equals neither. Declining,
        // cancelling a sent request and removing a contact all record the same `Act::Remove` with
        // the row's id.
        if (c.button == 0u) act.kind = Act::Accept{row->id};
        if (c.button == 1u) act.kind = Act::Remove{row->id};
    }
}

void sent_rows(app::App& app, const std::vector<const protocol::ContactRow*>& rows, Act& act) {
    const theme::Palette& p = theme::active();
    for (const auto* row : rows) {
        if (skip_unseen_row()) continue;
        RowLook look{row->user_id, row->name, row->name, row->photo_url, "Request sent", p.text_faint, row->username};
        look.buttons = {{"cancel", icons::Icon::X, false, "Cancel request"}};
        // Tests whether there is a value, not which one: the only button has index 0, and a
        // clicked 0 still counts as true here.
        if (contact_row(app, look).button) act.kind = Act::Remove{row->id};
    }
}

void contact_rows(app::App& app, const std::vector<const protocol::ContactRow*>& rows, Act& act) {
    const theme::Palette& p = theme::active();
    for (const auto* row : rows) {
        // Comes before the skip test, so the editor is called in every frame in which its contact
        // is listed, even when its place is scrolled out of view.
        if (app.nickname_edit && app.nickname_edit->first == row->id) {
            // The editor works on a copy because it also receives `app` and `act` and may change
            // either. The text is written back only if no act is recorded and the edit still
            // exists; otherwise the copy is dropped, so a finished edit isn't brought back or
            // written through an empty optional.
            std::string text = app.nickname_edit->second;
            nickname_editor(app, *row, text, act);
            if (act.none() && app.nickname_edit) app.nickname_edit->second = text;
            continue;
        }
        if (skip_unseen_row()) continue;
        // An empty nickname counts as none: "" with the name "Ann" shows "Ann". The look gets the
        // account's name as well, next to the one shown.
        const std::string shown = row->nickname && !row->nickname->empty() ? *row->nickname : row->name;
        RowLook look{row->user_id, shown, row->name, row->photo_url, row->online ? "Online" : "", p.success,
                     row->username};
        look.online = row->online;
        look.clickable = true;
        look.buttons = {{"more", icons::Icon::More, false, "More"}};
        const RowClick c = contact_row(app, look);
        if (c.row) act.kind = message_of(*row);
        if (c.button) {
            // "More" works as a toggle. With the menu open for row 7, a click on row 7 closes it,
            // while a click on row 9 stores 9 and the new button's rectangle, which moves the menu
            // there. With nothing remembered the comparison is false and the menu opens.
            const bool open = kit::recall<std::int32_t>(k_menu) == row->id;
            if (open) {
                kit::forget(k_menu);
            } else {
                kit::remember<std::int32_t>(k_menu, row->id);
                kit::remember_rect(kit::id_of(k_menu, "anchor"), c.button_rect);
            }
        }
    }
}

// The popup of the contact whose "More" was clicked, while that row exists.
void contact_menu(const app::App& app, Act& act) {
    // The contact is looked up again by id in each frame, so no pointer into `app.contact_rows` is
    // kept between frames. If the row is gone or no longer accepted, the stored id is forgotten
    // and the menu closes.
    const theme::Palette& p = theme::active();
    const auto open = kit::recall<std::int32_t>(k_menu);
    const auto anchor = kit::recall_rect(kit::id_of(k_menu, "anchor"));
    if (!open || !anchor) return;
    const protocol::ContactRow* row = nullptr;
    for (const auto& r : app.contact_rows)
        if (r.id == *open && r.status == "accepted") row = &r;
    if (!row) {
        kit::forget(k_menu);
        return;
    }
    // The popup's height is known only after it has been drawn, so the first placement assumes 130
    // and later ones use the height from the last time.
    const auto last = kit::area_rect(k_menu);
    const ImVec2 pos = kit::place_popup(*anchor, {k_menu_width, last ? last->GetHeight() : 130.f});
    kit::Frame frame;
    frame.fill = p.popup_bg;
    frame.stroke = p.border_strong;
    frame.stroke_width = 1;
    frame.rounding = 12;
    frame.margin = kit::Margin::all(6);
    kit::begin_popup(k_menu, pos, frame);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    // The entries and the rule take the column's width, not the window's.
    kit::begin_column(ImGui::GetCursorScreenPos().x, k_menu_width - 12);
    kit::allocate({k_menu_width - 12, 0});
    // Each entry only records an act, and the last one written wins. The popup itself goes away
    // when `end_popup` asks for it below.
    if (kit::menu_row(icons::Icon::Message, "Send message")) act.kind = message_of(*row);
    const bool named = row->nickname && !row->nickname->empty();
    // Carries the current nickname as the editor's starting text, or an empty string if there is
    // none.
    if (kit::menu_row(icons::Icon::Edit, named ? "Edit nickname" : "Set nickname"))
        act.kind = Act::EditNickname{row->id, row->nickname.value_or("")};
    kit::rule();
    if (kit::menu_row(icons::Icon::Trash, "Remove contact", true)) act.kind = Act::Remove{row->id};
    kit::end_column();
    ImGui::PopStyleVar();
    if (kit::end_popup(*anchor).close) kit::forget(k_menu);
}

// Shown when there are contacts but the filter leaves none of them. The link is measured and
// painted with the same size and weight, 13.5 at 600, so its clickable area is as wide as its
// text; change both together.
void no_match(Act& act) {
    const theme::Palette& p = theme::active();
    kit::space(6);
    kit::begin_row(kit::id_of("contact-no-match"), kit::RowLayout::Wrapping, {4});
    kit::label("No contact matches that.", p.text_faint, 13.5f);
    constexpr std::string_view k_link = "Search everyone";
    const float w = theme::layout_cached(theme::job(k_link, p.accent_text, 13.5f, 600))->width;
    const ImRect r = kit::row_item({w, 20});
    const kit::Response resp =
        kit::interact(kit::id_of("search-everyone"), r, kit::Sense::Click, {kit::Role::Link, k_link});
    if (ImGui::IsRectVisible(r.Min, r.Max))
        theme::paint_text(ImGui::GetWindowDrawList(), theme::LEFT_CENTER, k_link, p.accent_text,
                          {r.Min.x, r.GetCenter().y}, 13.5f, 600);
    kit::hand_cursor_if_hovered(resp);
    kit::end_row();
    if (resp.clicked) act.kind = Act::SearchEveryone{};
}

}  // namespace

void my_contacts(app::App& app, Act& act) {
    if (app.contact_rows.empty()) {
        empty(icons::Icon::Users, "No contacts yet",
              "Find people by name or @username and send them a request.");
        // Works out the button's width in advance, because centring has to happen before it is
        // drawn. The height 36, the caption and the weight must stay in step with the button
        // below, or it would sit off centre.
        const float w = kit::button_width(kit::primary_sizes(36, true),
                                          theme::layout_cached(theme::job("Find people", kit::k_white,
                                                                          kit::primary_sizes(36, true).font, 600))
                                              ->width,
                                          false, 0);
        centre_next(w);
        if (kit::primary(icons::Icon::Search, "Find people", false, 36, 0).clicked) act.kind = Act::SearchEveryone{};
        return;
    }
    // The groups hold pointers to rows, so the contact list must not change until they are drawn.
    // This is why the row functions record an `Act` instead of carrying it out.
    const ContactGroups g = group_contacts(app.contact_rows, app.contact_filter);
    if (g.empty()) {
        no_match(act);
        return;
    }
    if (!g.requests.empty()) {
        group_label("Requests", static_cast<long>(g.requests.size()));
        request_rows(app, g.requests, act);
    }
    if (!g.contacts.empty()) {
        group_label("Contacts", static_cast<long>(g.contacts.size()));
        contact_rows(app, g.contacts, act);
    }
    if (!g.sent.empty()) {
        group_label("Sent", static_cast<long>(g.sent.size()));
        sent_rows(app, g.sent, act);
    }
    // Drawn after the groups, so a "More" clicked in this frame opens its menu at once, and an
    // entry chosen in the menu replaces any act a row recorded before it.
    contact_menu(app, act);
}

}  // namespace tarnwick::ui::home
