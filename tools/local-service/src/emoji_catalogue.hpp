// The emoji catalogue the service serves at /emoji/data.json: every emoji the
// client has a picture key for, generated at build time from Unicode's
// emoji-test.txt (tools/gen-emoji/gen_emoji_catalogue.py).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <string>

namespace local_service {

struct EmojiRow {
    const char* key;    // "1f44d", "1f468-200d-1f4bb": the picture's name
    const char* chars;  // the sequence as written, U+FE0F included
    const char* name;
    const char* words;  // search words, separated by spaces
    int group;          // position in emoji_groups()
};

std::span<const char* const> emoji_groups();
std::span<const EmojiRow> emoji_rows();

// {"groups": [...], "emoji": [{k, c, n, w, g}, ...]}, built once.
const nlohmann::json& emoji_catalogue();
// The characters of the emoji whose picture key this is, or none.
std::optional<std::string> emoji_chars(const std::string& key);

}  // namespace local_service
