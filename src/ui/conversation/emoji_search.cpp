/*
 * Ranks entries by how well their name or keywords match the query. emoji_search scores the
 * entries with emoji_score, drops negative scores, sorts and cuts the list. Text is compared byte
 * for byte, so case matters.
 */
#include "ui/conversation/emoji_search.hpp"

#include <algorithm>
#include <utility>

namespace tarnwick::ui::chat {
namespace {

constexpr std::size_t k_hits = 120;

bool starts(std::string_view s, std::string_view q) { return s.substr(0, q.size()) == q; }
bool has(std::string_view s, std::string_view q) { return s.find(q) != std::string_view::npos; }

// At the last word find gives npos, which min turns into the name's length, ending the loop: "red
// heart" gives ends 3 and 9, then from is 10.
bool word_is(std::string_view name, std::string_view q) {
    std::size_t from = 0;
    while (from <= name.size()) {
        const std::size_t end = std::min(name.find(' ', from), name.size());
        if (name.substr(from, end - from) == q) return true;
        from = end + 1;
    }
    return false;
}

}  // namespace

int emoji_score(const protocol::EmojiEntry& e, std::string_view q) {
    // An empty query is a prefix of any name, so each entry scores 0 and the catalogue's start is
    // returned.
    if (starts(e.n, q) || word_is(e.n, q)) return 0;
    if (has(e.n, q)) return 1;
    if (std::any_of(e.w.begin(), e.w.end(), [&](const std::string& w) { return starts(w, q); })) return 2;
    if (std::any_of(e.w.begin(), e.w.end(), [&](const std::string& w) { return has(w, q); })) return 3;
    return -1;
}

std::vector<std::string> emoji_search(const std::vector<protocol::EmojiEntry>& entries, std::string_view query) {
    std::vector<std::pair<int, const protocol::EmojiEntry*>> hits;
    for (const auto& e : entries)
        if (const int s = emoji_score(e, query); s >= 0) hits.emplace_back(s, &e);
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < hits.size() && i < k_hits; ++i) out.push_back(hits[i].second->c);
    return out;
}

}  // namespace tarnwick::ui::chat
