// Unicode-aware folding of names and queries for matching and ordering:
// lower case by the full default case mapping (ICU, root locale, so no
// language-specific rules such as Turkish dotless i), trimming of characters
// with the Unicode White_Space property, and the "blank" test built on it.
// Pure; invalid UTF-8 is read as U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace tarnwick::protocol {

std::string lower(std::string_view text);
std::string_view trim(std::string_view text);
// Empty or only White_Space characters.
bool is_blank(std::string_view text);
// trim then lower: the form of a search query.
std::string fold_query(std::string_view text);

}  // namespace tarnwick::protocol
