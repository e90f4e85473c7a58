// What the generated emoji key table promises: byte order for the binary
// search, the key form, what is left out (selectors, skin tones, flags), its
// ends, and the emoji the pickers and quick reactions show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "rich/emoji_table.hpp"
#include "rich/grammar.hpp"

namespace tarnwick::rich {
namespace {

std::vector<std::string_view> parts_of(std::string_view key) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t dash = key.find('-', at);
        parts.push_back(key.substr(at, dash == std::string_view::npos ? dash : dash - at));
        if (dash == std::string_view::npos) return parts;
        at = dash + 1;
    }
}

TEST(EmojiTable, SortedByBytesWithoutRepeats) {
    const auto keys = emoji_keys();
    ASSERT_FALSE(keys.empty());
    EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end(), [](auto a, auto b) { return !(a < b); }) == keys.end());
    EXPECT_EQ(keys.front(), "1f004");
    EXPECT_EQ(keys.back(), "ae");
}

TEST(EmojiTable, KeysAreShortLowerCaseHexWithoutSelectorsTonesOrFlags) {
    for (std::string_view key : emoji_keys()) {
        SCOPED_TRACE(std::string(key));
        const auto parts = parts_of(key);
        // Single code points, keycaps, and ZWJ sequences of three or five parts.
        ASSERT_TRUE(parts.size() == 1 || parts.size() == 2 || parts.size() == 3 || parts.size() == 5);
        for (std::string_view p : parts) {
            ASSERT_FALSE(p.empty());
            ASSERT_NE(p[0], '0') << "no leading zeros";
            ASSERT_TRUE(std::all_of(p.begin(), p.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
            const auto cp = std::stoul(std::string(p), nullptr, 16);
            EXPECT_NE(cp, 0xFE0Fu);
            EXPECT_FALSE(cp >= 0x1F3FB && cp <= 0x1F3FF) << "skin tone";
            EXPECT_FALSE(cp >= 0x1F1E6 && cp <= 0x1F1FF) << "flag letter";
        }
        if (parts.size() == 2) {
            // Two parts only for keycaps: "#", "*" or a digit, then U+20E3.
            EXPECT_EQ(parts[1], "20e3");
            EXPECT_TRUE(parts[0] == "23" || parts[0] == "2a" || (parts[0] >= "30" && parts[0] <= "39"));
        }
        if (parts.size() >= 3) {
            for (std::size_t i = 1; i < parts.size(); i += 2) EXPECT_EQ(parts[i], "200d") << "joined by ZWJ";
        }
        if (parts.size() == 1) {
            const auto cp = std::stoul(std::string(key), nullptr, 16);
            // Below U+2000 only the copyright and registered signs.
            if (cp < 0x2000) {
                EXPECT_TRUE(cp == 0xA9 || cp == 0xAE);
            }
        }
    }
}

TEST(EmojiTable, HoldsEveryKeycapAndKnownRows) {
    const auto keys = emoji_keys();
    auto has = [&](std::string_view k) { return std::binary_search(keys.begin(), keys.end(), k); };
    for (std::string_view k : {"23-20e3", "2a-20e3", "30-20e3", "35-20e3", "39-20e3", "a9", "ae", "203c", "2122",
                               "2764", "1f44d", "1f600", "1f62e-200d-1f4a8", "1f468-200d-1f4bb",
                               "1f469-200d-2764-200d-1f468"})
        EXPECT_TRUE(has(k)) << k;
}

// The quick reactions, the picker's group tabs and its fallback grid are all
// drawn as pictures, so each must have a key.
TEST(EmojiTable, EmojiTheScreensShowHaveKeys) {
    const char* const shown[] = {
        // quick reactions
        "\U0001F44D", "\u2764\uFE0F", "\U0001F602", "\U0001F525", "\U0001F389", "\U0001F64F",
        // group tabs
        "\U0001F600", "\U0001F44B", "\U0001F436", "\U0001F355", "\U0001F697", "\u26BD", "\U0001F4A1", "\U0001F3C1",
        // fallback grid
        "\U0001F603", "\U0001F604", "\U0001F601", "\U0001F606", "\U0001F605", "\U0001F923", "\U0001F642",
        "\U0001F609", "\U0001F60A", "\U0001F607", "\U0001F60D", "\U0001F618", "\U0001F60B", "\U0001F61C",
        "\U0001F914", "\U0001F928", "\U0001F610", "\U0001F644", "\U0001F60F", "\U0001F62E", "\U0001F622",
        "\U0001F62D", "\U0001F621", "\U0001F631", "\U0001F973", "\U0001F60E", "\U0001F44E", "\U0001F44F",
        "\U0001F4AA", "\u2705", "\U0001F440", "\U0001F4AF"};
    for (const char* e : shown) EXPECT_TRUE(emoji_key(std::string_view(e))) << e;
}

}  // namespace
}  // namespace tarnwick::rich
