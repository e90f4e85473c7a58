// Rules over people lists: the "My contacts" groups with their filter, and
// how conversation summaries and unread notices update a partner entry.
// Pure; the partner entry is the application's own type, given here as any
// type with the fields the template reads.
#pragma once
#include "protocol/conversation_records.hpp"
#include "protocol/user_records.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::protocol {

// True when time text `a` sorts after `b`: greater bytewise, a proper prefix
// being the smaller; equal texts do not sort after each other.
inline bool time_after(std::string_view a, std::string_view b) { return a > b; }

// The name a summary gives its partner: `peer_name`, unless it is empty or
// equal to `peer_id`; then "Loading..." for an account id, else "Guest".
std::string summary_display_name(const ConversationSummary& summary);

// A partner entry of the conversation list, as the merges below change it.
template <typename C>
concept PartnerEntry = requires(C c) {
    { c.name } -> std::convertible_to<std::string>;
    { c.subtitle } -> std::convertible_to<std::string>;
    { c.photo } -> std::convertible_to<std::optional<std::string>>;
    { c.preview } -> std::convertible_to<std::string>;
    { c.last_ts } -> std::convertible_to<std::string>;
    c.unread = std::uint32_t{};
};

namespace detail {
template <PartnerEntry C>
void take_latest(C& entry, const std::string& last_message, const std::string& last_ts) {
    const bool newer = time_after(last_ts, entry.last_ts);
    if (newer || entry.preview.empty()) entry.preview = last_message;
    if (newer) entry.last_ts = last_ts;
}
}  // namespace detail

template <PartnerEntry C>
void merge_summary(C& entry, const ConversationSummary& s) {
    entry.name = summary_display_name(s);
    if (s.peer_photo) entry.photo = s.peer_photo;
    entry.subtitle = s.peer_role;
    detail::take_latest(entry, s.last_message, s.last_ts);
    entry.unread = s.unread_count;
}

template <PartnerEntry C>
void merge_unread(C& entry, const UnreadPmItem& item) {
    entry.name = item.sender_name;
    entry.subtitle = item.sender_role;
    entry.unread = item.unread_count;
    detail::take_latest(entry, item.last_message, item.last_ts);
}

// The filter text as matched: trimmed, leading "@" removed, lower-cased.
std::string contact_filter_query(std::string_view filter);

// A row matches a folded query when the query is empty or the lower-cased
// nickname, name or username (absent ones never match) contains it.
bool contact_matches(const ContactRow& row, std::string_view folded_query);

// The groups of "My contacts" as indices into the rows, each in reply order
// except `contacts`, which lists online rows first (stable). Rows of any other
// status and direction are in no group.
struct ContactGroups {
    std::vector<std::size_t> requests;  // "pending" + "incoming"
    std::vector<std::size_t> contacts;  // "accepted"
    std::vector<std::size_t> sent;      // "pending" + "outgoing"
};
ContactGroups group_contacts(const std::vector<ContactRow>& rows, std::string_view filter);

// A reloaded list raises the requests mark when it holds an incoming request.
bool has_incoming_request(const std::vector<ContactRow>& rows);

}  // namespace tarnwick::protocol
