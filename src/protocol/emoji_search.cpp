// Emoji sections and search; see emoji_search.hpp.
#include "protocol/emoji_search.hpp"

#include "protocol/text_fold.hpp"

#include <algorithm>

namespace tarnwick::protocol {
namespace {

// Compares whole words by cutting at each space: in "red heart" the first word ends at 3, the next
// starts at 4 and runs to the end. After a trailing space start equals the size, which substr
// still accepts and turns into an empty word.
bool has_word(std::string_view name, std::string_view q) {
    std::size_t start = 0;
    while (true) {
        const auto end = name.find(' ', start);
        if (name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == q) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace

std::vector<EmojiSection> emoji_sections(const EmojiData& data) {
    // Every group gets a section first, so a group number doubles as an index while filling; empty
    // sections can go only afterwards.
    std::vector<EmojiSection> sections(data.groups.size());
    for (std::size_t g = 0; g < sections.size(); ++g) sections[g].group = g;
    for (std::size_t i = 0; i < data.emoji.size(); ++i) {
        const auto g = data.emoji[i].g;
        // The group number comes from the data and may lie past the last group.
        if (g < sections.size()) sections[g].entries.push_back(i);
    }
    std::erase_if(sections, [](const EmojiSection& s) { return s.entries.empty(); });
    return sections;
}

std::optional<int> emoji_score(const EmojiEntry& e, std::string_view q) {
    const std::string_view n = e.n;
    // Tests run from best to worst and the first match wins: for "red heart", "heart" scores 0 and
    // "ear" scores 1.
    if (n.starts_with(q) || has_word(n, q)) return 0;
    if (n.find(q) != std::string_view::npos) return 1;
    if (std::any_of(e.w.begin(), e.w.end(), [q](const std::string& w) { return w.starts_with(q); })) return 2;
    if (std::any_of(e.w.begin(), e.w.end(), [q](const std::string& w) { return w.find(q) != std::string::npos; }))
        return 3;
    return std::nullopt;
}

std::vector<std::size_t> search_emoji(const EmojiData& data, std::string_view query, std::size_t limit) {
    const auto q = fold_query(query);
    // An empty query is a prefix of every name and would score 0 for the whole catalogue.
    if (q.empty()) return {};
    std::vector<std::pair<int, std::size_t>> hits;
    for (std::size_t i = 0; i < data.emoji.size(); ++i)
        if (const auto s = emoji_score(data.emoji[i], q)) hits.emplace_back(*s, i);
    // Pairs order by score, then by catalogue position: ties keep catalogue order.
    std::sort(hits.begin(), hits.end());
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < hits.size() && i < limit; ++i) out.push_back(hits[i].second);
    return out;
}

}  // namespace tarnwick::protocol
