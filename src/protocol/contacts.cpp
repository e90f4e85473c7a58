// People list rules; see contacts.hpp.
#include "protocol/contacts.hpp"

#include "protocol/ids.hpp"
#include "protocol/text_fold.hpp"

#include <algorithm>

namespace tarnwick::protocol {
namespace {

// The three tests exclude each other, so a row lands in at most one group whatever order
// group_contacts asks in.
bool is_request(const ContactRow& r) { return r.status == "pending" && r.direction == "incoming"; }
bool is_sent(const ContactRow& r) { return r.status == "pending" && r.direction == "outgoing"; }
bool is_contact(const ContactRow& r) { return r.status == "accepted"; }

// Only the stored text is lowered here, so the query must already be folded, as
// contact_filter_query does; a query with a capital letter would match nothing.
bool contains_folded(const std::optional<std::string>& text, std::string_view query) {
    return text && lower(*text).find(query) != std::string::npos;
}

}  // namespace

std::string summary_display_name(const ConversationSummary& s) {
    if (!s.peer_name.empty() && s.peer_name != s.peer_id) return s.peer_name;
    return numeric_id(s.peer_id) ? "Loading..." : "Guest";
}

std::string contact_filter_query(std::string_view filter) {
    // Trimming comes before the "@" loop, so " @@Ann" gives "ann", while a blank behind the "@"
    // stays part of the query.
    auto q = trim(filter);
    while (q.starts_with('@')) q.remove_prefix(1);
    return lower(q);
}

bool contact_matches(const ContactRow& row, std::string_view q) {
    if (q.empty()) return true;
    return contains_folded(row.nickname, q) || lower(row.name).find(q) != std::string::npos ||
           contains_folded(row.username, q);
}

ContactGroups group_contacts(const std::vector<ContactRow>& rows, std::string_view filter) {
    const auto q = contact_filter_query(filter);
    ContactGroups g;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (!contact_matches(r, q)) continue;
        // The index counts unfiltered rows, so the groups are valid only for the same, unchanged
        // vector.
        if (is_request(r)) g.requests.push_back(i);
        else if (is_sent(r)) g.sent.push_back(i);
        else if (is_contact(r)) g.contacts.push_back(i);
    }
    // Rows 0 to 3 with 1 and 3 online give 1, 3, 0, 2: each half keeps its order.
    std::stable_partition(g.contacts.begin(), g.contacts.end(), [&rows](std::size_t i) { return rows[i].online; });
    return g;
}

bool has_incoming_request(const std::vector<ContactRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), is_request);
}

}  // namespace tarnwick::protocol
