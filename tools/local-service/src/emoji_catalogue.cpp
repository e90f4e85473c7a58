/*
 * Builds two lookups from the emoji rows, the JSON catalogue and a map from picture key to
 * characters. Each is a static filled by a lambda on first use, which C++ runs once even if
 * several threads arrive together, and is only read afterwards.
 */
#include "emoji_catalogue.hpp"

#include <map>
#include <sstream>

namespace local_service {

const nlohmann::json& emoji_catalogue() {
    static const nlohmann::json catalogue = [] {
        nlohmann::json groups = nlohmann::json::array(), entries = nlohmann::json::array();
        for (const char* g : emoji_groups()) groups.push_back(g);
        for (const EmojiRow& r : emoji_rows()) {
            nlohmann::json words = nlohmann::json::array();
            std::istringstream in(r.words);
            // Reading with >> skips runs of spaces, so no empty words appear.
            for (std::string w; in >> w;) words.push_back(w);
            entries.push_back({{"k", r.key}, {"c", r.chars}, {"n", r.name}, {"w", words}, {"g", r.group}});
        }
        return nlohmann::json{{"groups", groups}, {"emoji", entries}};
    }();
    return catalogue;
}

std::optional<std::string> emoji_chars(const std::string& key) {
    static const std::map<std::string, std::string> by_key = [] {
        std::map<std::string, std::string> out;
        // emplace keeps an existing entry, so the first row with a key wins.
        for (const EmojiRow& r : emoji_rows()) out.emplace(r.key, r.chars);
        return out;
    }();
    auto it = by_key.find(key);
    if (it == by_key.end()) return std::nullopt;
    return it->second;
}

}  // namespace local_service
