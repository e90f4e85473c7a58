#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "support/fake_metrics.hpp"
#include "theme/text_layout.hpp"

namespace tarnwick::theme {
namespace {

std::string row_text(const Row& r) {
    std::string s;
    for (const Glyph& g : r.glyphs) utf8::append(s, g.ch);
    return s;
}

std::vector<std::string> rows_of(const Galley& g) {
    std::vector<std::string> out;
    for (const Row& r : g.rows) out.push_back(row_text(r));
    return out;
}

LayoutJob one(std::string text, float size = 10, float width = INFINITY, std::size_t max_rows = SIZE_MAX) {
    LayoutJob job;
    TextFormat f;
    f.size = size;
    job.append(text, 0, f);
    job.wrap.max_width = width;
    job.wrap.max_rows = max_rows;
    return job;
}

struct WrapRow {
    const char* name;
    std::string text;
    float width;
    std::size_t max_rows;
    bool anywhere;
    std::vector<std::string> rows;
    bool elided;
};

// At size 10 each character is 5 points wide ("W" 10, "i" 2.5), rows 12.5.
TEST(TextLayout, WrapPointsRowLimitsAndOverflow) {
    const WrapRow table[] = {
        {"fits on one row", "hello world", 100, SIZE_MAX, false, {"hello world"}, false},
        {"wraps after the space", "hello world foo", 40, SIZE_MAX, false, {"hello ", "world ", "foo"}, false},
        {"exact fit does not wrap", "abcd", 20, SIZE_MAX, false, {"abcd"}, false},
        {"a word longer than the row breaks inside", "abcdefghij", 22, SIZE_MAX, false, {"abcd", "efgh", "ij"},
         false},
        {"break anywhere fills rows", "hello world", 40, SIZE_MAX, true, {"hello wo", "rld"}, false},
        {"spaces hang past the edge", "abcd    ef", 20, SIZE_MAX, false, {"abcd    ", "ef"}, false},
        {"no-break space holds words", "ab\u00a0cd ef", 25, SIZE_MAX, false, {"ab\u00a0cd ", "ef"}, false},
        {"line breaks start rows", "a\nb", INFINITY, SIZE_MAX, false, {"a", "b"}, false},
        {"a final line break leaves an empty row", "a\n", INFINITY, SIZE_MAX, false, {"a", ""}, false},
        {"blank lines are rows", "\n\n", INFINITY, SIZE_MAX, false, {"", "", ""}, false},
        {"empty text is one empty row", "", INFINITY, SIZE_MAX, false, {""}, false},
        {"row limit ends with the overflow mark", "hello world foo", 40, 2, false, {"hello ", "world\u2026"},
         true},
        {"the mark replaces what does not fit", "abcdefgh", 20, 1, false, {"abc\u2026"}, true},
        {"row limit over line breaks", "a\nb\nc", INFINITY, 2, false, {"a", "b\u2026"}, true},
        {"a limit that is not reached cuts nothing", "a\nb", INFINITY, 2, false, {"a", "b"}, false},
        {"zero rows lay out nothing", "abc", INFINITY, 0, false, {}, true},
        {"wide and narrow letters", "WWiiii", 20, SIZE_MAX, false, {"WW", "iiii"}, false},
    };
    test::FakeMetrics m;
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        auto job = one(t.text, 10, t.width, t.max_rows);
        job.wrap.break_anywhere = t.anywhere;
        const Galley g = layout(job, m);
        EXPECT_EQ(rows_of(g), t.rows);
        EXPECT_EQ(g.elided, t.elided);
        for (const Row& r : g.rows) EXPECT_LE(r.width, t.width);
    }
}

TEST(TextLayout, RowsKnowTheirCharacters) {
    test::FakeMetrics m;
    const Galley g = layout(one("h\u00e9llo w\u00f6rld\nok", 10, 40), m);
    ASSERT_EQ(rows_of(g), (std::vector<std::string>{"h\u00e9llo ", "w\u00f6rld", "ok"}));
    EXPECT_EQ(g.rows[0].first_char, 0u);
    EXPECT_EQ(g.rows[0].char_count, 6u);
    EXPECT_EQ(g.rows[1].first_char, 6u);
    EXPECT_EQ(g.rows[1].char_count, 6u) << "five letters and the line break";
    EXPECT_EQ(g.rows[2].first_char, 12u);
    EXPECT_EQ(g.char_count, 14u);
    EXPECT_FLOAT_EQ(g.rows[0].width, 25) << "the space that wrapped is not painted width";
    EXPECT_FLOAT_EQ(g.width, 25);
    EXPECT_FLOAT_EQ(g.height, 37.5f);
}

TEST(TextLayout, LetterSpacingAndLeadingSpaceMoveTheGlyphs) {
    test::FakeMetrics m;
    LayoutJob job;
    TextFormat a;
    a.size = 10;
    a.extra_letter_spacing = 2;
    TextFormat b;
    b.size = 10;
    b.weight = 700;  // 6 points a character
    job.append("abc", 0, a);
    job.append("de", 3, b);
    const Galley g = layout(job, m);
    ASSERT_EQ(g.rows.size(), 1u);
    std::vector<float> xs;
    for (const Glyph& gl : g.rows[0].glyphs) xs.push_back(gl.x);
    EXPECT_EQ(xs, (std::vector<float>{0, 7, 14, 24, 30}));
    EXPECT_FLOAT_EQ(g.width, 36);
    EXPECT_EQ(g.rows[0].glyphs[3].section, 1u);
}

TEST(TextLayout, LetterSpacingCountsTowardsTheWrap) {
    test::FakeMetrics m;
    auto job = one("abcdef", 10, 20);
    job.sections[0].format.extra_letter_spacing = 2;  // 7 points each
    EXPECT_EQ(rows_of(layout(job, m)), (std::vector<std::string>{"ab", "cd", "ef"}));
    job.sections[0].format.extra_letter_spacing = -1;  // 4 points each
    EXPECT_EQ(rows_of(layout(job, m)), (std::vector<std::string>{"abcde", "f"}));
}

TEST(TextLayout, RowHeightAndVerticalAlignment) {
    test::FakeMetrics m;
    struct Case {
        VAlign valign;
        float small_y;
    };
    // A 20-point face (row 25) beside a 10-point one (12.5): the small one's
    // box sits at the top, the middle or the bottom of the row.
    for (const Case& c : {Case{VAlign::Top, 0}, Case{VAlign::Center, 6.25f}, Case{VAlign::Bottom, 12.5f}}) {
        LayoutJob job;
        TextFormat big;
        big.size = 20;
        TextFormat small;
        small.size = 10;
        small.valign = c.valign;
        job.append("A", 0, big);
        job.append("b", 0, small);
        const Galley g = layout(job, m);
        ASSERT_EQ(g.rows.size(), 1u);
        EXPECT_FLOAT_EQ(g.rows[0].height, 25);
        EXPECT_FLOAT_EQ(g.rows[0].glyphs[0].y, 0);
        EXPECT_FLOAT_EQ(g.rows[0].glyphs[1].y, c.small_y);
    }
    // A line height taller than the face; the second row starts below it.
    auto job = one("ab\ncd", 10);
    job.sections[0].format.line_height = 22;
    job.sections[0].format.valign = VAlign::Center;
    const Galley g = layout(job, m);
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_FLOAT_EQ(g.rows[1].top, 22);
    EXPECT_FLOAT_EQ(g.rows[1].glyphs[0].y, 22 + (22 - 12.5f) / 2);
    EXPECT_FLOAT_EQ(g.height, 44);
}

TEST(TextLayout, HorizontalAlignmentWithinTheBlock) {
    test::FakeMetrics m;
    auto job = one("abcd\nab", 10);
    job.halign = HAlign::Center;
    Galley g = layout(job, m);
    EXPECT_FLOAT_EQ(g.rows[1].glyphs[0].x, 5);
    job.halign = HAlign::Right;
    g = layout(job, m);
    EXPECT_FLOAT_EQ(g.rows[1].glyphs[0].x, 10);
    EXPECT_FLOAT_EQ(g.rows[0].glyphs[0].x, 0);
}

struct CursorRow {
    std::size_t index;
    Rect rect;
};

TEST(TextLayout, CursorRectanglesPerCharacter) {
    test::FakeMetrics m;
    // "ab cd" wraps after the space at width 15; then a line break, then "e".
    const Galley g = layout(one("ab cd\ne", 10, 15), m);
    ASSERT_EQ(rows_of(g), (std::vector<std::string>{"ab ", "cd", "e"}));
    const CursorRow table[] = {
        {0, {0, 0, 0, 12.5f}},      {1, {5, 0, 5, 12.5f}},        {2, {10, 0, 10, 12.5f}},
        {3, {0, 12.5f, 0, 25}},     {4, {5, 12.5f, 5, 25}},       {5, {10, 12.5f, 10, 25}},
        {6, {0, 25, 0, 37.5f}},     {7, {5, 25, 5, 37.5f}},       {99, {5, 25, 5, 37.5f}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(g.cursor_rect(c.index), c.rect);
    }
    // Hit tests land on the nearest character boundary of the row.
    EXPECT_EQ(g.cursor_at(1, 3), 0u);
    EXPECT_EQ(g.cursor_at(3, 3), 1u);
    EXPECT_EQ(g.cursor_at(7, 15), 4u);
    EXPECT_EQ(g.cursor_at(50, 15), 5u) << "the end of a row before its line break";
    EXPECT_EQ(g.cursor_at(50, 100), 7u);
    EXPECT_EQ(g.cursor_at(-5, -5), 0u);
}

TEST(TextLayout, CursorsOfAnElidedRowStopBeforeTheMark) {
    test::FakeMetrics m;
    const Galley g = layout(one("abcdefgh", 10, 20, 1), m);
    ASSERT_EQ(rows_of(g), (std::vector<std::string>{"abc\u2026"}));
    EXPECT_EQ(g.char_count, 3u);
    EXPECT_EQ(g.cursor_rect(2).x0, 10);
    EXPECT_EQ(g.cursor_rect(3).x0, 15) << "after the last shown character, not after the mark";
    EXPECT_EQ(g.cursor_at(19, 5), 3u);
}

TEST(LayoutCache, HitsByJobAndWidthAndDropsWhatAFrameDidNotUse) {
    test::FakeMetrics m;
    LayoutCache cache;
    auto a = cache.layout(one("hello world", 10, 40), m);
    auto b = cache.layout(one("hello world", 10, 40), m);
    EXPECT_EQ(a, b);
    auto narrow = cache.layout(one("hello world", 10, 30), m);
    EXPECT_NE(narrow, a);
    auto bold = one("hello world", 10, 40);
    bold.sections[0].format.weight = 700;
    EXPECT_NE(cache.layout(bold, m), a);
    auto red = one("hello world", 10, 40);
    red.sections[0].format.color = hex(0xff0000ff);
    EXPECT_NE(cache.layout(red, m), a);
    EXPECT_EQ(cache.size(), 4u);

    // New fonts: the same job is laid out again.
    m.gen = 1;
    auto again = cache.layout(one("hello world", 10, 40), m);
    EXPECT_NE(again, a);

    cache.end_frame();
    EXPECT_EQ(cache.size(), 5u);
    cache.layout(one("hello world", 10, 40), m);
    cache.end_frame();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.layout(one("hello world", 10, 40), m), again);
}

}  // namespace
}  // namespace tarnwick::theme
