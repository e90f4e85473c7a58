/*
 * Checks two separate parts of the theme's text code: how initials are cut from a name, and how a
 * text block is laid out and placed around an anchor point. The initials cases are a plain table
 * of input and expected string. The layout cases read back a job's fields, then measure painted
 * text through a fake metrics object, so the expected rectangles can be worked out by hand and
 * need no real font.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/fake_metrics.hpp"
#include "theme/text.hpp"

namespace tarnwick::theme {
namespace {

// A single word gives its first two graphemes, several words give the first grapheme of the first
// and of the last word, so "Ada King Lovelace" is "AL". Upper-casing comes after the cut and may
// lengthen the text: sharp s and e are two graphemes but give "SSE".
TEST(Initials, WordsAndFullUpperCasing) {
    struct Row {
        const char* name;
        const char* expected;
    };
    const Row rows[] = {
        {"", "?"},
        {"   ", "?"},
        {"\t\n\u3000", "?"},
        {"ada", "AD"},
        {"Ada Lovelace", "AL"},
        {"Ada King Lovelace", "AL"},
        {"  ada   lovelace  ", "AL"},
        {"a", "A"},
        {"\u00dfen", "SSE"},                   // sharp s lengthens
        {"\u00e9mile zola", "\u00c9Z"},        // accented Latin
        {"\u0436\u0435\u043d\u044f", "\u0416\u0415"},  // Cyrillic
        {"\u03b1\u03bb\u03ad\u03be\u03b7\u03c2 \u03c0", "\u0391\u03a0"},  // Greek
        {"\u674e\u5c0f\u9f99", "\u674e\u5c0f"},  // no case: kept
        {"\U0001F600", "\U0001F600"},          // one emoji
        // Whole graphemes, never half a character: an emoji keeps its skin
        // tone, joined parts or flag pair, a letter its marks.
        {"\U0001F44D\U0001F3FD x", "\U0001F44D\U0001F3FDX"},
        {"\U0001F468\u200D\U0001F4BB", "\U0001F468\u200D\U0001F4BB"},
        {"\U0001F389 Party", "\U0001F389P"},
        {"\U0001F1EF\U0001F1F5 tokyo", "\U0001F1EF\U0001F1F5T"},
        {"\u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd", "\u05e9\u05c1\u05b8\u05dc"},  // shin with its dots
        {"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", "\u05e9\u05e2"},
        {"e\u0301mile zola", "E\u0301Z"},
        {"\u0645\u0631\u062d\u0628\u0627", "\u0645\u0631"},
        {"ada\u00a0lovelace", "AL"},           // a no-break space is white space too
    };
    for (const auto& r : rows) EXPECT_EQ(initials(r.name), r.expected) << r.name;
}

TEST(TextJob, OneSectionWithTheDefaults) {
    const LayoutJob j = job("Hello", hex(0x112233ff), 13.5f, 600);
    ASSERT_EQ(j.sections.size(), 1u);
    const Section& s = j.sections[0];
    EXPECT_EQ(j.text, "Hello");
    // The one section has to span the whole text, here 0 to 5 for "Hello".
    EXPECT_EQ(s.begin, 0u);
    EXPECT_EQ(s.end, 5u);
    EXPECT_EQ(s.leading_space, 0);
    EXPECT_EQ(s.format, format(hex(0x112233ff), 13.5f, 600));
    EXPECT_FALSE(s.format.italics);
    EXPECT_EQ(s.format.extra_letter_spacing, 0);
    EXPECT_FALSE(s.format.line_height);
    EXPECT_EQ(s.format.valign, VAlign::Bottom);
    // Infinite width and the largest row count mean that a default job neither wraps nor drops
    // rows.
    EXPECT_TRUE(std::isinf(j.wrap.max_width));
    EXPECT_EQ(j.wrap.max_rows, SIZE_MAX);
    EXPECT_FALSE(j.wrap.break_anywhere);
    EXPECT_EQ(j.halign, HAlign::Left);
}

TEST(PaintText, AnchorsPlaceTheBlock) {
    test::FakeMetrics m;
    // "abcd" at 10 points: 20 x 12.5.
    struct Row {
        Anchor anchor;
        Rect rect;
    };
    // The anchor names the point of the block that lands on (100, 50). CENTER_CENTER moves the 20
    // x 12.5 block back by half its size: x from 100 - 10 = 90 to 110, y from 50 - 6.25 = 43.75 to
    // 56.25.
    const Row rows[] = {
        {LEFT_TOP, {100, 50, 120, 62.5f}},         {LEFT_CENTER, {100, 43.75f, 120, 56.25f}},
        {CENTER_CENTER, {90, 43.75f, 110, 56.25f}}, {RIGHT_CENTER, {80, 43.75f, 100, 56.25f}},
        {CENTER_TOP, {90, 50, 110, 62.5f}},        {RIGHT_BOTTOM, {80, 37.5f, 100, 50}},
        {LEFT_BOTTOM, {100, 37.5f, 120, 50}},      {CENTER_BOTTOM, {90, 37.5f, 110, 50}},
    };
    for (const auto& r : rows) {
        const Rect got = paint_text_with(m, nullptr, r.anchor, "abcd", WHITE, {100, 50}, 10, 400);
        EXPECT_EQ(got, r.rect) << int(r.anchor.h) << "," << int(r.anchor.v);
    }
    // A line break gives two rows, nothing cut.
    const Rect two = paint_text_with(m, nullptr, CENTER_CENTER, "ab\ncdef", WHITE, {0, 0}, 10, 400);
    // The widest row sets the width, "cdef" with 20, and two rows of 12.5 give the height of 25.
    EXPECT_FLOAT_EQ(two.width(), 20);
    EXPECT_FLOAT_EQ(two.height(), 25);
    EXPECT_FLOAT_EQ((two.x0 + two.x1) / 2, 0);
    EXPECT_FLOAT_EQ((two.y0 + two.y1) / 2, 0);
}

}  // namespace
}  // namespace tarnwick::theme
