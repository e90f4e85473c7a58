// Small helpers on the ids and names of the protocol: account numbers from
// chat user ids, the shape of user names, and when two line ids name the
// same line. Pure functions; never fail.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace tarnwick::protocol {

// "db-42" gives 42: the prefix "db-" then one optional sign and decimal digits
// only, within 32-bit signed range. Anything else gives none.
std::optional<std::int32_t> numeric_id(std::string_view chat_user_id);

// 3 to 24 characters, each an ASCII letter, digit, "." or "_". Nothing is
// trimmed or folded.
bool username_shape_ok(std::string_view username);

// Line ids of rooms and private conversations. The service may send a line
// without id; such a line names no line, so it never counts as a copy of
// another line (older pages skip copies) and never anchors a page request.
inline bool is_line_id(std::string_view id) { return !id.empty(); }
inline bool same_line_id(std::string_view a, std::string_view b) { return is_line_id(a) && a == b; }

// The line whose id is the `before` of the next older-page request: the
// oldest line that has an id, in a list ordered oldest first. `id_of` maps a
// line to its id. Returns nullptr when no line has one.
template <class Lines, class IdOf>
auto paging_anchor(const Lines& lines, IdOf id_of) -> decltype(&*std::begin(lines)) {
    for (const auto& line : lines) {
        if (is_line_id(id_of(line))) return &line;
    }
    return nullptr;
}

}  // namespace tarnwick::protocol
