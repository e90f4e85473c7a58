// Who a user is, told from what the client already holds (members, contact
// rows, present users, partners, the own profile), and the profile card.
// The lookups never ask the service; only opening a card does.
#include <algorithm>
#include <fmt/format.h>

#include "app/app.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app {

namespace {

// Finds by linear search and returns a pointer into the list itself, or null when nothing matches.
// The pointer holds only until the list changes, so callers read or copy from it at once.
template <class List, class Pred>
auto first(const List& list, Pred pred) -> decltype(&*list.begin()) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

// The first source that knows the id answers whole: fields are not merged, so a member without a
// photo yields no photo even if a later source has one. Members and contact rows are keyed by
// number and are skipped when the id has none. An unknown id gives a default Person, whose empty
// name display_name_of tests for.
Person App::person(const std::string& id) const {
    auto n = protocol::numeric_id(id);
    if (n) {
        if (auto* m = first(members, [&](const auto& m) { return m.id == *n; }))
            return {m->name, m->role.value_or(""), m->photo_url, m->username};
        if (auto* r = first(contact_rows, [&](const auto& r) { return r.user_id == *n; }))
            return {r->name, r->role.value_or(""), r->photo_url, r->username};
    }
    if (auto* u = first(room_users, [&](const auto& u) { return u.id == id; }))
        return {u->name, u->role, u->photo_url, u->username};
    // A contact entry gives no username here, and its subtitle fills the role.
    if (auto* c = first(contacts, [&](const auto& c) { return c.peer_id == id; }))
        return {c->name, c->subtitle, c->photo, std::nullopt};
    return {};
}

// Falls back to the id itself, so a caller can tell that no name was found by comparing the two. A
// nickname counts only from an accepted row; otherwise the contact entry's own name is used.
std::string App::contact_name(const std::string& id) const {
    if (auto n = protocol::numeric_id(id)) {
        auto* r = first(contact_rows, [&](const auto& r) { return r.user_id == *n && r.status == "accepted"; });
        if (r && r->nickname) return *r->nickname;
    }
    if (auto* c = first(contacts, [&](const auto& c) { return c.peer_id == id; })) return c->name;
    return id;
}

std::string App::display_name_of(const std::string& id) const {
    if (me && id == my_id) return me->name;
    std::string name = contact_name(id);
    // A result that is empty, equal to the id or begins with "db-" is taken as no real name, and
    // person() is asked instead. With no contact for "db-7", contact_name returns "db-7", which
    // ends up here.
    if (!name.empty() && name != id && name.rfind("db-", 0) != 0) return name;
    Person p = person(id);
    return p.name.empty() ? std::string("Someone") : p.name;
}

// Unlike person(), a room user or contact without a photo does not end the search; the next source
// is tried. Members come last, so their photo is returned even when absent. The own id is answered
// from the profile alone once that is loaded.
std::optional<std::string> App::photo_for(const std::string& id) const {
    if (me && id == my_id) return me->photo_url;
    if (auto* u = first(room_users, [&](const auto& u) { return u.id == id; }); u && u->photo_url) return u->photo_url;
    if (auto* c = first(contacts, [&](const auto& c) { return c.peer_id == id; }); c && c->photo) return c->photo;
    if (auto n = protocol::numeric_id(id))
        if (auto* m = first(members, [&](const auto& m) { return m.id == *n; })) return m->photo_url;
    return std::nullopt;
}

// Room users are tried before the numeric check, so an id without a number can still have a
// handle. A match without a username falls through to the next source. The username "ann" comes
// back as "@ann".
std::optional<std::string> App::handle_for(const std::string& id) const {
    auto at = [](const std::string& name) { return std::optional<std::string>("@" + name); };
    if (auto* u = first(room_users, [&](const auto& u) { return u.id == id; }); u && u->username) return at(*u->username);
    auto n = protocol::numeric_id(id);
    if (!n) return std::nullopt;
    if (auto* m = first(members, [&](const auto& m) { return m.id == *n; }); m && m->username) return at(*m->username);
    if (auto* r = first(contact_rows, [&](const auto& r) { return r.user_id == *n; }); r && r->username)
        return at(*r->username);
    return std::nullopt;
}

// Fills the card from what is held locally, so it can show before the service answers. Non-empty
// hints win over the looked-up values for other users; for the own id the loaded profile wins and
// only the name hint is used, when there is no profile yet.
void App::open_profile_card(const std::string& id, Rect anchor, const std::string& name_hint,
                            std::optional<std::string> photo_hint, const std::string& role_hint) {
    auto n = protocol::numeric_id(id);
    if (!n) return;  // guests have no card
    reaction_menu.reset();
    emoji_open = false;
    ProfileCard c;
    c.user_id = id;
    c.anchor = anchor;
    if (id == my_id) {
        if (me) {
            c.name = me->name;
            c.role = me->role.value_or("");
            c.photo = me->photo_url;
            c.username = me->username;
        } else {
            c.name = name_hint;
        }
        c.can_message = true;
    } else {
        Person p = person(id);
        c.name = name_hint.empty() ? p.name : name_hint;
        c.photo = photo_hint ? std::move(photo_hint) : p.photo;
        c.role = role_hint.empty() ? p.role : role_hint;
        c.username = p.username;
        // Only another user's card asks the service; the own card is built without a request.
        net.rest(net::Rest{net::Rest::UserProfile{*n}});
    }
    card = std::move(c);
}

// Matches the exact name, case included, and takes the first hit: oneself, then room users, then
// members. Room users without a numeric id are passed over, since open_profile_card would ignore
// them and a member of the same name could still match. No match opens nothing.
void App::open_mentioned(const std::string& name, Rect anchor) {
    if (me && me->name == name) return open_profile_card(my_id, anchor, name, std::nullopt, "");
    if (auto* u = first(room_users, [&](const auto& u) { return u.name == name && protocol::numeric_id(u.id); }))
        return open_profile_card(u->id, anchor, name, u->photo_url, u->role);
    // Members hold a bare number, so member 7 is passed on as "db-7".
    if (auto* m = first(members, [&](const auto& m) { return m.name == name; }))
        return open_profile_card(fmt::format("db-{}", m->id), anchor, name, m->photo_url, m->role.value_or(""));
}

}  // namespace tarnwick::app
