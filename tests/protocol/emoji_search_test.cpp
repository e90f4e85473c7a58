/*
 * Checks the scoring of a single emoji against a query, the search built on those scores, and the
 * grouping of the catalogue into sections. Lower scores are better, and a missing score means no
 * match. Search results and section entries are positions in the catalogue, which is why the tests
 * depend on the order in which entries are added.
 */
#include "protocol/emoji_search.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

// The key is the same for all entries, since these tests tell them apart by position, name or
// words.
EmojiEntry entry(std::string c, std::string n, std::vector<std::string> w = {}, std::uint64_t g = 0) {
    return EmojiEntry{"k", std::move(c), std::move(n), std::move(w), g};
}

TEST(EmojiScore, RanksNameBeforeWordsAndPrefixBeforeContains) {
    struct Case {
        EmojiEntry e;
        std::string_view q;
        std::optional<int> score;
    };
    // Scores 0 and 1 come from the name, 2 and 3 from the words, so any hit in the name beats any
    // hit in the words. The query is expected in lower case already, as the search folds it before
    // scoring.
    const Case cases[] = {
        {entry("😀", "grinning face"), "grin", 0},       // name begins with it
        {entry("😀", "grinning face"), "face", 0},       // a whole word of the name
        {entry("😀", "grinning face"), "fac", 1},        // inside the name only
        {entry("😀", "grinning face", {"happy", "smile"}), "smi", 2},
        {entry("😀", "grinning face", {"happy", "smile"}), "ppy", 3},
        {entry("😀", "grinning face", {"happy"}), "sad", std::nullopt},
        {entry("😀", "Grinning Face"), "grin", std::nullopt},  // name and words are matched as they are
        {entry("🇫🇷", "flag: France"), "france", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(emoji_score(c.e, c.q), c.score) << c.e.n << " / " << c.q;
}

TEST(EmojiSearch, FoldsTheQueryOrdersByScoreThenCatalogue) {
    EmojiData data;
    data.groups = {"Smileys"};
    data.emoji = {
        entry("A", "cat face", {"pet"}),  // 0 via word "cat"... and prefix
        entry("B", "wildcat"),            // 1
        entry("C", "dog", {"catch"}),     // 2
        entry("D", "cat"),                // 0
        entry("E", "fish", {"bobcat"}),   // 3
        entry("F", "bird"),
    };
    EXPECT_EQ(search_emoji(data, "  CAT "), (std::vector<std::size_t>{0, 3, 1, 2, 4}));
    // A query that is blank after trimming gives no results, not the whole catalogue.
    EXPECT_EQ(search_emoji(data, "   "), (std::vector<std::size_t>{}));
    EXPECT_EQ(search_emoji(data, "ÉLAN"), (std::vector<std::size_t>{}));
}

TEST(EmojiSearch, ShowsAtMostTheCap) {
    EmojiData data;
    for (int i = 0; i < 130; ++i) data.emoji.push_back(entry(std::to_string(i), "star"));
    // Inserting at 5 moves the later entries up by one. Ranking has to happen before the list is
    // cut: cutting first would leave this weaker hit among the results, whereas here position 5 of
    // the hits holds entry 6.
    data.emoji.insert(data.emoji.begin() + 5, entry("x", "superstar"));  // score 1, after all 130 exact hits
    const auto hits = search_emoji(data, "star");
    ASSERT_EQ(hits.size(), emoji_result_limit);
    EXPECT_EQ(hits.front(), 0u);
    EXPECT_EQ(hits[5], 6u);  // the contains-hit at index 5 is pushed past the cap
    EXPECT_EQ(search_emoji(data, "superstar"), (std::vector<std::size_t>{5}));
}

TEST(EmojiSections, OnePerGroupWithEntriesInCatalogueOrder) {
    EmojiData data;
    for (int g = 0; g < 12; ++g) data.groups.push_back("g" + std::to_string(g));
    // The twelve groups are numbered 0 to 11, so 12 is out of range and its entry is dropped.
    // Groups without entries get no section, leaving 0, 3 and 11 in ascending order.
    data.emoji = {entry("a", "a", {}, 11), entry("b", "b", {}, 0), entry("c", "c", {}, 11), entry("d", "d", {}, 12),
                  entry("e", "e", {}, 3)};
    const auto sections = emoji_sections(data);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].group, 0u);
    EXPECT_EQ(sections[0].entries, (std::vector<std::size_t>{1}));
    EXPECT_EQ(sections[1].group, 3u);
    EXPECT_EQ(sections[2].group, 11u);
    EXPECT_EQ(sections[2].entries, (std::vector<std::size_t>{0, 2}));  // "d" names no group
}

}  // namespace
}  // namespace tarnwick::protocol
