// The editing model without a window: cluster boundaries, byte offsets,
// undo over cluster deletion, and a text replaced from outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "theme/text_layout.hpp"
#include "kit/text_edit.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

TEST(Clusters, BoundariesOverEmojiAndCombiningMarks) {
    struct Case {
        std::u32string text;
        std::vector<std::size_t> want;
    } cases[] = {
        {U"", {0}},
        {U"abc", {0, 1, 2, 3}},
        {U"e\u0301x", {0, 2, 3}},                                      // e + combining acute
        {U"\U0001F44D\U0001F3FD", {0, 2}},                             // skin tone modifier
        {U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {0, 2, 4}},      // two flags
        {U"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 5, 6}},   // joined family
        {U"a\r\nb", {0, 1, 3, 4}},                                     // CR LF stays together
    };
    for (const Case& c : cases) EXPECT_EQ(kit::cluster_boundaries(c.text), c.want);
}

TEST(Clusters, ByteOffsetsOfCharacters) {
    const std::string s = "a\u00e9\U0001F600b";  // 1 + 2 + 4 + 1 bytes
    EXPECT_EQ(kit::byte_offset(s, 0), 0u);
    EXPECT_EQ(kit::byte_offset(s, 1), 1u);
    EXPECT_EQ(kit::byte_offset(s, 2), 3u);
    EXPECT_EQ(kit::byte_offset(s, 3), 7u);
    EXPECT_EQ(kit::byte_offset(s, 4), 8u);
    EXPECT_EQ(kit::byte_offset(s, 99), 8u);
}

TEST(TextEditModel, UndoRestoresAWholeDeletedCluster) {
    kit::TextEdit e(false);
    e.insert(U"ok\U0001F44D\U0001F3FD");
    EXPECT_TRUE(e.key(kit::EditKey::Backspace));
    EXPECT_EQ(e.text(), U"ok");
    EXPECT_TRUE(e.key(kit::EditKey::Undo));
    EXPECT_EQ(e.text(), U"ok\U0001F44D\U0001F3FD");
    EXPECT_TRUE(e.key(kit::EditKey::Redo));
    EXPECT_EQ(e.text(), U"ok");
}

TEST(TextEditModel, ATextFromOutsideDropsTheUndoHistory) {
    kit::TextEdit e(true);
    e.insert(U"first draft");
    e.set_text(U"sent");
    EXPECT_EQ(e.cursor(), 4u);
    // Undoing now must not replay edits of a text that is gone.
    e.key(kit::EditKey::Undo);
    EXPECT_EQ(e.text(), U"sent");
    e.set_cursor(1, 3);
    EXPECT_EQ(e.selected(), U"en");
}

TEST(TextEditModel, ControlCharactersAreDroppedAndLineBreaksKeptInMultiLine) {
    kit::TextEdit single(false), multi(true);
    single.insert(U"a\u0007b\nc\u007f");
    multi.insert(U"a\u0007b\r\nc");
    EXPECT_EQ(single.text(), U"ab c");
    EXPECT_EQ(multi.text(), U"ab\nc");
}

}  // namespace
}  // namespace tarnwick
