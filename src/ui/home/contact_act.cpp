/*
 * Turns the action recorded by a contact list into a request or a state change, and sorts and
 * filters the contact rows for display. Drawing code fills an `Act`, and carry_out() dispatches on
 * its type afterwards. The grouping functions read the rows without copying them and return
 * pointers into the caller's vector.
 */
#include "ui/home/contact_act.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <type_traits>

#include "app/app.hpp"
#include "app/text_rules.hpp"

namespace tarnwick::ui::home {
namespace {

// In UTF-8 a byte of 0x80 or more belongs to a character outside ASCII, which `tolower` on single
// bytes could not fold.
bool ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x80; });
}

// `text` in lower case holds `needle` (lower case already). Plain ASCII is
// compared in place: the filter runs over every row each frame.
bool holds(std::string_view text, const std::string& needle) {
    if (!ascii(text)) return app::unicode_lower(text).find(needle) != std::string::npos;
    // The parameter is unsigned because `std::tolower` is undefined for negative values other than
    // EOF.
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                       [&](char a, char b) { return lower(static_cast<unsigned char>(a)) == b; }) != text.end();
}

// An absent field matches nothing.
bool holds(const std::optional<std::string>& field, const std::string& needle) {
    return field && holds(std::string_view(*field), needle);
}

// Account 7 gets the key "db-7". The partner's details are filled in before the conversation
// opens; an empty subtitle or a missing photo leaves the stored one in place.
void open_conversation(app::App& app, const Act::Message& m) {
    const std::string peer = fmt::format("db-{}", m.user_id);
    app::Contact& partner = app.contact_mut(peer);
    partner.name = m.name;
    if (!m.subtitle.empty()) partner.subtitle = m.subtitle;
    if (m.photo) partner.photo = m.photo;
    app.home_tab = app::HomeTab::Chats;
    app.open_pm(peer);
}

}  // namespace

// The empty alternative matches no branch, so callers may pass an `Act` without checking none()
// first.
void carry_out(app::App& app, const Act& act) {
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, Act::Request>) {
                app.net.rest(net::Rest{net::Rest::RequestContact{a.user_id, a.name}});
            } else if constexpr (std::is_same_v<A, Act::Accept>) {
                app.net.rest(net::Rest{net::Rest::AcceptContact{a.contact_id}});
            } else if constexpr (std::is_same_v<A, Act::Remove>) {
                app.net.rest(net::Rest{net::Rest::RemoveContact{a.contact_id}});
            } else if constexpr (std::is_same_v<A, Act::Message>) {
                open_conversation(app, a);
            } else if constexpr (std::is_same_v<A, Act::EditNickname>) {
                app.nickname_edit = std::pair{a.contact_id, a.text};
            } else if constexpr (std::is_same_v<A, Act::SaveNickname>) {
                // The editor closes as the request is issued, whatever its outcome.
                app.nickname_edit.reset();
                app.net.rest(net::Rest{net::Rest::SetNickname{a.contact_id, a.text}});
            } else if constexpr (std::is_same_v<A, Act::CancelNickname>) {
                app.nickname_edit.reset();
            } else if constexpr (std::is_same_v<A, Act::SearchEveryone>) {
                // A blank filter keeps the earlier search text but still switches the mode.
                if (!app::trimmed(app.contact_filter).empty()) app.find_query = app.contact_filter;
                app.find_mode = true;
            }
        },
        act.kind);
}

std::string bare_query(std::string_view text) { return app::normalised_username(text); }

bool is_incoming_request(const protocol::ContactRow& row) {
    return row.status == "pending" && row.direction == "incoming";
}

std::size_t incoming_requests(const std::vector<protocol::ContactRow>& rows) {
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), is_incoming_request));
}

// The groups point into `rows`, so they must be dropped before that vector changes or goes away.
ContactGroups group_contacts(const std::vector<protocol::ContactRow>& rows, std::string_view filter) {
    const std::string needle = app::unicode_lower(bare_query(filter));
    ContactGroups g;
    for (const auto& row : rows) {
        // An empty needle, as from a blank filter or a lone "@", keeps each row without searching
        // its fields.
        const bool match = needle.empty() || holds(row.nickname, needle) ||
                           holds(std::string_view(row.name), needle) || holds(row.username, needle);
        if (!match) continue;
        // A row with another status or direction joins no group, even when it matches.
        if (is_incoming_request(row))
            g.requests.push_back(&row);
        else if (row.status == "pending" && row.direction == "outgoing")
            g.sent.push_back(&row);
        else if (row.status == "accepted")
            g.contacts.push_back(&row);
    }
    // The stable form keeps the order within both halves: A offline, B online, C offline, D online
    // becomes B, D, A, C.
    std::stable_partition(g.contacts.begin(), g.contacts.end(), [](const auto* r) { return r->online; });
    return g;
}

// Null means no row for the account; otherwise the pointer lives only as long as the row in
// `rows`.
const protocol::ContactRow* relation_of(const std::vector<protocol::ContactRow>& rows, std::int32_t user_id) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.user_id == user_id; });
    return it == rows.end() ? nullptr : &*it;
}

}  // namespace tarnwick::ui::home
