// Contact requests, acceptances, removals, presence and profile changes
// pushed by the service. Lists are changed in place, first matching entry
// only; the contact list itself is always reloaded, never patched.
#include <algorithm>
#include <fmt/format.h>

#include "app/server_reactions.hpp"
#include "notify/notify.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app::server {

namespace {

// Only queues the request; the answer comes back later as a network event, so a caller still sees
// the old contact list after this returns.
void reload_contacts(App& app) { app.net.rest(net::Rest{net::Rest::Contacts{}}); }

// Hands back a pointer to the entry itself, so callers change the list in place, or null when
// nothing matches. The pointer must not be used after the list grows, shrinks or is sorted.
template <class List, class Pred>
auto* first_where(List& list, Pred pred) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

// Absent values never clear a field.
template <class T>
void take(T& field, const std::optional<std::string>& value) {
    // An empty string that is present does overwrite the field; only a missing value leaves it as
    // it was.
    if (value) field = *value;
}

}  // namespace

void react(Scope& s, const M::ContactRequest& m) {
    App& app = s.app;
    reload_contacts(app);
    app.notice(s.ctx, fmt::format("{} (@{}) wants to add you as a contact.", m.from.name, m.from.username));
    notify::message_received(m.from.name, "wants to add you as a contact", app.activate_tx);
}

void react(Scope& s, const M::ContactAccepted& m) {
    App& app = s.app;
    reload_contacts(app);
    app.notice(s.ctx, fmt::format("{} accepted your contact request.", m.by.name));
    notify::message_received(m.by.name, "accepted your contact request", app.activate_tx);
}

void react(Scope& s, const M::ContactPresence& m) {
    App& app = s.app;
    // Presence is held in two separate lists, and a user may be in both, one or neither, so a hit
    // here does not end the search.
    if (auto* row = first_where(app.contact_rows, [&](const auto& r) { return r.user_id == m.user_id; }))
        row->online = m.online;
    if (auto* member = first_where(app.members, [&](const auto& r) { return r.id == m.user_id; }))
        member->online = m.online;
}

void react(Scope& s, const M::ContactRemoved&) {
    App& app = s.app;
    reload_contacts(app);
}

void react(Scope& s, const M::ContactsChanged&) {
    App& app = s.app;
    reload_contacts(app);
}

void react(Scope& s, const M::UserProfileChanged& m) {
    App& app = s.app;
    // Both pointers are used again for the photo further down, so nothing in between may add to or
    // erase from these two lists.
    auto* contact = first_where(app.contacts, [&](const Contact& c) { return c.peer_id == m.id; });
    auto* present = first_where(app.room_users, [&](const protocol::UserData& u) { return u.id == m.id; });
    if (contact) take(contact->name, m.name);
    if (present) take(present->name, m.name);
    // The two lists above compare the id as text, while members and contact rows hold numbers. An
    // id with no numeric form skips only those two.
    if (auto n = protocol::numeric_id(m.id)) {
        if (auto* member = first_where(app.members, [&](const auto& r) { return r.id == *n; })) {
            take(member->name, m.name);
            take(member->photo_url, m.photo_url);
        }
        if (auto* row = first_where(app.contact_rows, [&](const auto& r) { return r.user_id == *n; })) {
            take(row->name, m.name);
            take(row->photo_url, m.photo_url);
        }
    }
    if (contact) take(contact->photo, m.photo_url);
    if (present) take(present->photo_url, m.photo_url);
    if (m.id == s.my_id && app.me) {
        take(app.me->name, m.name);
        take(app.me->photo_url, m.photo_url);
    }
}

}  // namespace tarnwick::app::server
