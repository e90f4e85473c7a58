// Searching the emoji catalogue: a name that starts with the query or has
// it as a word first, then names containing it, then keywords starting
// with it, then keywords containing it; catalogue order within each.
// Pure.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "protocol/emoji_records.hpp"

namespace tarnwick::ui::chat {

// The score of one entry for a lower-cased query (0 best, 3 worst);
// -1 when it is no hit.
int emoji_score(const protocol::EmojiEntry& entry, std::string_view query);
// The characters of at most 120 hits, best first.
std::vector<std::string> emoji_search(const std::vector<protocol::EmojiEntry>& entries, std::string_view query);

}  // namespace tarnwick::ui::chat
