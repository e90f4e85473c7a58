// The emoji picker's views of the catalogue: sections per group and the
// scored search. Pure; results are indices into EmojiData::emoji.
#pragma once
#include "protocol/emoji_records.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnwick::protocol {

inline constexpr std::size_t emoji_tab_limit = 9;     // group tabs shown at most
inline constexpr std::size_t emoji_result_limit = 120;  // search hits shown at most

// One section per group that has entries, in group order, entries in
// catalogue order. Entries whose group number names no group are left out.
struct EmojiSection {
    std::size_t group;
    std::vector<std::size_t> entries;
};
std::vector<EmojiSection> emoji_sections(const EmojiData& data);

// The score of an entry against a folded (trimmed, lower-cased) query,
// matched case-sensitively against `n` and `w` as they are: 0 when `n` begins
// with the query or one of its space-separated words equals it, 1 when `n`
// contains it, 2 when a word of `w` begins with it, 3 when one contains it;
// none when it is no hit.
std::optional<int> emoji_score(const EmojiEntry& entry, std::string_view folded_query);

// The hits for a typed query (folded here), best score first, ties in
// catalogue order, at most `limit`. A blank query is no search: no hits.
std::vector<std::size_t> search_emoji(const EmojiData& data, std::string_view query,
                                      std::size_t limit = emoji_result_limit);

}  // namespace tarnwick::protocol
