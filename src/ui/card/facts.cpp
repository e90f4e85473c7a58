/*
 * Gathers what is known of a person from contacts, members, rooms and room users into one Facts
 * value, which buttons then reduces to a single choice. place is plain geometry and uses none of
 * it.
 */
#include <algorithm>

#include "app/app.hpp"
#include "protocol/ids.hpp"
#include "ui/card/card.hpp"

namespace tarnwick::ui::card {
namespace {

bool is_admin_role(std::string_view role) { return role == "admin" || role == "superadmin"; }

}  // namespace

Facts facts(const app::App& app, const app::ProfileCard& card) {
    Facts f;
    f.own = card.user_id == app.my_id;
    // An id that yields no number becomes 0, and the lookups by account compare with that.
    f.account = protocol::numeric_id(card.user_id).value_or(0);
    for (const auto& r : app.contact_rows)
        if (r.user_id == f.account) {
            f.row = r;
            break;
        }
    const bool accepted = f.row && f.row->status == "accepted";
    // can_message has three states: unset means no answer yet, so the card waits. An accepted
    // contact ends the waiting and also outweighs an explicit no.
    f.may_message = (card.can_message && *card.can_message) || accepted;
    f.waiting = !card.can_message && !accepted;
    // Sources are tried in order, and a contact row settles it before the member list. Someone
    // found only among the room's users counts as online; found nowhere, they stay Unknown.
    if (f.own) {
        f.presence = Presence::Online;
    } else if (f.row) {
        f.presence = f.row->online ? Presence::Online : Presence::Offline;
    } else {
        auto m = std::find_if(app.members.begin(), app.members.end(), [&](const auto& m) { return m.id == f.account; });
        if (m != app.members.end()) f.presence = m->online ? Presence::Online : Presence::Offline;
        else if (std::any_of(app.room_users.begin(), app.room_users.end(),
                             [&](const auto& u) { return u.id == card.user_id; }))
            f.presence = Presence::Online;
    }
    const std::string known = app.contact_name(card.user_id);
    f.title = known.empty() || known == card.user_id ? card.name : known;
    if (!card.name.empty() && card.name != f.title) f.second = card.name;
    if (app.view.is_room()) {
        for (const auto& r : app.rooms)
            if (r.id == app.view.room) {
                if (r.owner_id && *r.owner_id == f.account) f.chip = "Owner";
                break;
            }
    }
    // Owner takes precedence, so an admin who owns the open room is shown as Owner.
    if (!f.chip && is_admin_role(card.role)) f.chip = "Admin";
    f.can_kick = app.view.is_room() && !f.own && app.me && is_admin_role(app.me->role.value_or("")) &&
                 std::any_of(app.room_users.begin(), app.room_users.end(),
                             [&](const auto& u) { return u.id == card.user_id; });
    return f;
}

Buttons buttons(const Facts& f, const app::ProfileCard& card) {
    if (f.own) return Buttons::EditProfile;
    if (f.may_message) return Buttons::MessageAndCall;
    // Tested before the pending states, so an incoming request shows Waiting until can_message is
    // known.
    if (f.waiting) return Buttons::Waiting;
    if (f.row && f.row->status == "pending" && f.row->direction == "incoming") return Buttons::Accept;
    if ((f.row && f.row->status == "pending" && f.row->direction == "outgoing") || card.request_sent)
        return Buttons::Sent;
    return Buttons::AddContact;
}

ImVec2 place(const ImRect& anchor, const ImRect& screen, float height) {
    constexpr float k_width = 288, k_gap = 10;
    float x = anchor.Max.x + k_gap;
    // Flips to the left when the right side lacks room: with the anchor at 660..700 and the screen
    // ending at 1000, 990 < 998, so x = 362.
    if (screen.Max.x - k_gap < anchor.Max.x + k_gap + k_width) x = anchor.Min.x - k_width - k_gap;
    float y = anchor.Min.y - 24;
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // a card too big for the screen sticks to the left or top margin.
    x = std::clamp(x, screen.Min.x + k_gap, std::max(screen.Min.x + k_gap, screen.Max.x - k_width - k_gap));
    y = std::clamp(y, screen.Min.y + k_gap, std::max(screen.Min.y + k_gap, screen.Max.y - height - k_gap));
    return {x, y};
}

}  // namespace tarnwick::ui::card
