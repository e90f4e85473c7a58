/*
 * Checks how text becomes positioned glyphs: a LayoutJob of formatted sections goes through
 * layout() and comes back as a Galley of rows. FakeMetrics replaces real fonts with fixed widths,
 * so the expected positions can be worked out by hand. The tests go from wrapping and spacing to
 * alignment, cursors and the cache, then to emoji and right-to-left text. Throughout, glyphs stay
 * in the order of the text, and only their x values show the order on screen. Cursor indices and
 * counts are in characters, not bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "support/fake_metrics.hpp"
#include "theme/emoji_font.hpp"
#include "theme/text_layout.hpp"

namespace tarnwick::theme {
namespace {

// Reads the glyphs in stored order, so the result includes an overflow mark and trailing spaces
// but no line break, which has no glyph.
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

// Builds a job with a single section and no leading space. The defaults, infinite width and
// SIZE_MAX rows, leave line breaks as the only thing that can end a row.
LayoutJob one(std::string text, float size = 10, float width = INFINITY, std::size_t max_rows = SIZE_MAX) {
    LayoutJob job;
    TextFormat f;
    f.size = size;
    job.append(text, 0, f);
    job.wrap.max_width = width;
    job.wrap.max_rows = max_rows;
    return job;
}

// The expected rows keep the spaces at which they wrapped. The elided flag is expected when the
// row limit cut text off, not when the text merely wrapped.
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
    // For "abcdefgh" in 20 points, four letters would fit, but the mark needs 5 points itself, so
    // three letters and the mark remain.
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
        // Holds even for "abcd    " in 20 points, because a row's width leaves out the spaces that
        // hang past the edge.
        for (const Row& r : g.rows) EXPECT_LE(r.width, t.width);
    }
}

// Both accented letters take two bytes in UTF-8, so counting bytes instead of characters would
// give 16 in total, not 14.
TEST(TextLayout, RowsKnowTheirCharacters) {
    test::FakeMetrics m;
    const Galley g = layout(one("h\u00e9llo w\u00f6rld\nok", 10, 40), m);
    ASSERT_EQ(rows_of(g), (std::vector<std::string>{"h\u00e9llo ", "w\u00f6rld", "ok"}));
    EXPECT_EQ(g.rows[0].first_char, 0u);
    EXPECT_EQ(g.rows[0].char_count, 6u);
    // Rows leave no gap between them: each starts where the previous one's count ends, with the
    // space or line break counted in the row it closes.
    EXPECT_EQ(g.rows[1].first_char, 6u);
    EXPECT_EQ(g.rows[1].char_count, 6u) << "five letters and the line break";
    EXPECT_EQ(g.rows[2].first_char, 12u);
    EXPECT_EQ(g.char_count, 14u);
    EXPECT_FLOAT_EQ(g.rows[0].width, 25) << "the space that wrapped is not painted width";
    EXPECT_FLOAT_EQ(g.width, 25);
    // Three rows of 12.5.
    EXPECT_FLOAT_EQ(g.height, 37.5f);
}

// The second argument of append is space put before the section, here 3 points ahead of "de".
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
    // "abc" advances 5 + 2 = 7 a letter and ends at 21; the 3 points of leading space put "d" at
    // 24, and 6 more put "e" at 30.
    EXPECT_EQ(xs, (std::vector<float>{0, 7, 14, 24, 30}));
    EXPECT_FLOAT_EQ(g.width, 36);
    EXPECT_EQ(g.rows[0].glyphs[3].section, 1u);
}

TEST(TextLayout, LetterSpacingCountsTowardsTheWrap) {
    test::FakeMetrics m;
    auto job = one("abcdef", 10, 20);
    // Three letters make 21 and do not fit in 20, although the last letter's spacing is the only
    // part that sticks out.
    job.sections[0].format.extra_letter_spacing = 2;  // 7 points each
    EXPECT_EQ(rows_of(layout(job, m)), (std::vector<std::string>{"ab", "cd", "ef"}));
    // Five letters make exactly 20, which still fits; a sixth would make 24.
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
        // The free height is 25 - 12.5 = 12.5: none of it goes above the small letter for Top,
        // half for Center, all for Bottom.
        EXPECT_FLOAT_EQ(g.rows[0].glyphs[1].y, c.small_y);
    }
    // A line height taller than the face; the second row starts below it.
    auto job = one("ab\ncd", 10);
    job.sections[0].format.line_height = 22;
    job.sections[0].format.valign = VAlign::Center;
    const Galley g = layout(job, m);
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_FLOAT_EQ(g.rows[1].top, 22);
    // A glyph's y counts from the top of the galley, not of its row: 22 for the first row plus
    // half of the 9.5 points left over.
    EXPECT_FLOAT_EQ(g.rows[1].glyphs[0].y, 22 + (22 - 12.5f) / 2);
    EXPECT_FLOAT_EQ(g.height, 44);
}

// The job has no width limit, so rows are aligned within the widest one, "abcd" at 20 points. "ab"
// has 10 points to spare and moves by 5 when centred and by 10 when set right.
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

// A cursor rectangle has no width: x0 equals x1, and it spans the height of its row.
struct CursorRow {
    std::size_t index;
    Rect rect;
};

TEST(TextLayout, CursorRectanglesPerCharacter) {
    test::FakeMetrics m;
    // "ab cd" wraps after the space at width 15; then a line break, then "e".
    const Galley g = layout(one("ab cd\ne", 10, 15), m);
    ASSERT_EQ(rows_of(g), (std::vector<std::string>{"ab ", "cd", "e"}));
    // Index 3 belongs to the start of the second row, not the end of the first, since the wrap
    // falls before that character. Index 5 is the line break and stays at the end of its row.
    // Index 99 is past the text and gives the same place as 7, the end.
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
    // The boundaries are at 0 and 5, so the halfway point is 2.5: x = 3 goes to the second, x = 1
    // to the first.
    EXPECT_EQ(g.cursor_at(3, 3), 1u);
    EXPECT_EQ(g.cursor_at(7, 15), 4u);
    EXPECT_EQ(g.cursor_at(50, 15), 5u) << "the end of a row before its line break";
    // A point below the last row counts as in that row, and one above the first as in the first.
    EXPECT_EQ(g.cursor_at(50, 100), 7u);
    EXPECT_EQ(g.cursor_at(-5, -5), 0u);
}

TEST(TextLayout, CursorsOfAnElidedRowStopBeforeTheMark) {
    test::FakeMetrics m;
    const Galley g = layout(one("abcdefgh", 10, 20, 1), m);
    ASSERT_EQ(rows_of(g), (std::vector<std::string>{"abc\u2026"}));
    // Neither the mark nor the five characters it replaces are counted.
    EXPECT_EQ(g.char_count, 3u);
    EXPECT_EQ(g.cursor_rect(2).x0, 10);
    EXPECT_EQ(g.cursor_rect(3).x0, 15) << "after the last shown character, not after the mark";
    // The mark covers 15 to 20, so x = 19 is nearer its far side, yet the answer is still the
    // position before it.
    EXPECT_EQ(g.cursor_at(19, 5), 3u);
}

// Equal handles mean the stored galley was returned; different ones mean the job was laid out
// separately. Width, weight and colour each have to tell jobs apart.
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
    // Colour moves no glyph but is part of the stored galley's job, so sharing the entry would
    // paint the wrong colour.
    EXPECT_NE(cache.layout(red, m), a);
    EXPECT_EQ(cache.size(), 4u);

    // New fonts: the same job is laid out again.
    m.gen = 1;
    // The generation stands for the fonts' state. Glyph widths may have changed with it, so a
    // galley from an older generation must not be returned.
    auto again = cache.layout(one("hello world", 10, 40), m);
    EXPECT_NE(again, a);

    // All five entries, the four older ones included, were used since the cache was made, so the
    // first call drops none.
    cache.end_frame();
    EXPECT_EQ(cache.size(), 5u);
    // This is the one lookup of the second frame, so its entry alone survives the next end_frame.
    cache.layout(one("hello world", 10, 40), m);
    cache.end_frame();
    EXPECT_EQ(cache.size(), 1u);
    // The survivor is the same galley as before, not a fresh layout of the same text.
    EXPECT_EQ(cache.layout(one("hello world", 10, 40), m), again);
}

}  // namespace
}  // namespace tarnwick::theme

namespace tarnwick::theme {
namespace {

// The glyph that draws character `index` of a one-row galley.
const Glyph& at(const Galley& g, std::size_t index) { return g.rows.at(0).glyphs.at(index); }

// One emoji, however many characters spell it, is one picture with the room
// of one: its later characters take none, and a row never starts inside it.
TEST(TextLayout, AnEmojiIsOneGlyphHoweverManyCharactersSpellIt) {
    // The letters on both sides show that the emoji neither swallows its neighbours nor shifts
    // them by more than its own width.
    struct Case {
        const char* what;
        std::u32string text;  // "a", the emoji, "b"
        std::size_t length;   // characters of the emoji
    };
    const Case cases[] = {
        {"face", U"a\U0001F600b", 1},
        {"skin tone", U"a\U0001F44D\U0001F3FDb", 2},
        {"joined people", U"a\U0001F468\u200D\U0001F469\u200D\U0001F467b", 5},
        {"keycap", U"a1\uFE0F\u20E3b", 3},
        {"flag", U"a\U0001F1EF\U0001F1F5b", 2},
        {"heart asked as emoji", U"a\u2764\uFE0Fb", 2},
        {"party popper", U"a\U0001F389b", 1},
    };
    test::FakeMetrics m;
    for (const Case& c : cases) {
        const Galley g = layout(one(utf8::encode(c.text), 10), m);
        ASSERT_EQ(g.rows.size(), 1u) << c.what;
        // Every character keeps a glyph, so a glyph's index still matches its character's: the
        // five-character family between two letters gives seven.
        ASSERT_EQ(g.rows[0].glyphs.size(), c.length + 2) << c.what;
        // The first glyph carries the number of characters the picture stands for; 0 marks
        // ordinary text.
        EXPECT_EQ(static_cast<std::size_t>(at(g, 1).emoji), c.length) << c.what;
        EXPECT_FLOAT_EQ(at(g, 1).advance, emoji::advance(10)) << c.what;
        // The rest of the sequence is kept for counting only: hidden, and with no width.
        for (std::size_t k = 2; k <= c.length; ++k) {
            EXPECT_TRUE(at(g, k).hidden) << c.what << " character " << k;
            EXPECT_FLOAT_EQ(at(g, k).advance, 0) << c.what << " character " << k;
        }
        EXPECT_FLOAT_EQ(at(g, c.length + 1).x, 5 + emoji::advance(10)) << c.what << ": b follows the picture";
        EXPECT_EQ(g.char_count, c.length + 2) << c.what << ": cursors still count every character";
    }
    // Characters that read as text by default stay text.
    for (const std::u32string text : {U"\u00A9", U"\u2764", U"\u263A\uFE0E", U"1", U"#"}) {
        // The heart is text here but an emoji in the table above, where U+FE0F follows it. U+FE0E
        // asks for the opposite, and a digit needs its keycap sequence.
        const Galley g = layout(one(utf8::encode(text), 10), m);
        EXPECT_EQ(at(g, 0).emoji, 0) << utf8::encode(text);
    }
    // A row is never broken inside an emoji.
    const Galley narrow = layout(one(utf8::encode(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"), 10, 5), m);
    // The limit is the width of one plain letter, so five characters measured one by one would
    // have spread over several rows.
    ASSERT_EQ(narrow.rows.size(), 1u);
    EXPECT_EQ(narrow.rows[0].glyphs.size(), 5u);
}

// Positions in text order: a falling sequence means the characters run right to left on screen.
std::vector<float> xs(const Galley& g) {
    std::vector<float> out;
    for (const Glyph& gl : g.rows.at(0).glyphs) out.push_back(gl.x);
    return out;
}

// Right-to-left runs read right to left; the glyphs keep the text's order,
// their places the reading order. Arabic letters take their joined forms.
TEST(TextLayout, RightToLeftRunsAreShownRightToLeft) {
    test::FakeMetrics m;  // every glyph 5 wide at size 10
    {
        // Hebrew inside a left-to-right line: the run is mirrored in place.
        const Galley g = layout(one("ab \u05d0\u05d1\u05d2 cd"), m);
        const auto x = xs(g);
        EXPECT_LT(x[0], x[1]);
        EXPECT_GT(x[3], x[4]);
        EXPECT_GT(x[4], x[5]);
        // The run covers 15 to 30, after "ab" and a space. Its letters stand at 25, 20 and 15 in
        // text order.
        EXPECT_FLOAT_EQ(x[5], 15) << "the run keeps its place: its last letter comes first";
        EXPECT_FLOAT_EQ(x[3], 25);
        EXPECT_LT(x[7], x[8]);
        EXPECT_FLOAT_EQ(g.width, 45);
    }
    {
        // A right-to-left paragraph: the first word stands at the right; the
        // Latin word inside keeps its own order.
        const Galley g = layout(one("\u05e9\u05dc\u05d5\u05dd hello"), m);
        const auto x = xs(g);
        // Ten characters of 5 points make 50. "hello" takes 0 to 25, the space follows, and the
        // Hebrew word fills 30 to 50 from the right.
        EXPECT_FLOAT_EQ(x[0], 50 - 5) << "the first letter is the rightmost";
        EXPECT_LT(x[1], x[0]);
        EXPECT_LT(x[5], x[6]);
        EXPECT_FLOAT_EQ(x[5], 0) << "hello starts at the left edge";
    }
    {
        // Arabic: joined forms (presentation forms), read right to left.
        const std::u32string word = U"\u0645\u0631\u062d\u0628\u0627";
        const Galley g = layout(one(utf8::encode(word)), m);
        const auto& gl = g.rows.at(0).glyphs;
        // Joining swaps each letter for another form without merging any in this word, so glyphs
        // and characters still match one to one.
        ASSERT_EQ(gl.size(), word.size());
        for (std::size_t i = 0; i < gl.size(); ++i) {
            EXPECT_GE(gl[i].ch, 0xFE70u) << i << ": not in a joined form";
            EXPECT_LE(gl[i].ch, 0xFEFFu) << i;
            // An odd level marks a right-to-left run, as in the Unicode bidirectional algorithm.
            EXPECT_EQ(gl[i].level % 2, 1) << i;
        }
        EXPECT_EQ(gl[0].ch, 0xFEE3u) << "meem, initial form";
        EXPECT_EQ(gl[4].ch, 0xFE8Eu) << "alef, final form";
        EXPECT_GT(gl[0].x, gl[4].x);
        // Joined forms exist only in the glyphs; the job keeps the plain letters.
        EXPECT_EQ(g.job.text, utf8::encode(word)) << "the text itself is kept";
    }
    {
        // A field keeps the order typed and the letters as they are.
        LayoutJob field = one("ab \u05d0\u05d1 \u0645\u0631");
        // With this off, x grows with the character index, so cursor positions advance in typing
        // order.
        field.visual_order = false;
        const Galley g = layout(field, m);
        const auto x = xs(g);
        for (std::size_t i = 1; i < x.size(); ++i) EXPECT_GT(x[i], x[i - 1]) << i;
        // Still the plain meem; with visual order on it would have become a joined form.
        EXPECT_EQ(g.rows[0].glyphs[6].ch, 0x0645u);
    }
    {
        // Wrapped: each row is put in order on its own; the first row of a
        // right-to-left paragraph holds its first words.
        const Galley g = layout(one("\u05d0\u05d1 \u05d2\u05d3 \u05d4\u05d5", 10, 27), m);
        // Two words and the space between them take 25 of the 27 points, so the third word wraps.
        // Breaking comes before reordering; the other way round, the last word would land in the
        // first row.
        ASSERT_EQ(g.rows.size(), 2u);
        EXPECT_EQ(g.rows[0].glyphs[0].ch, 0x05d0u);
        EXPECT_GT(g.rows[0].glyphs[0].x, g.rows[0].glyphs[3].x);
        // Five characters; the space at the wrap is left out, as in left-to-right text.
        EXPECT_FLOAT_EQ(g.rows[0].width, 25);
        for (const Glyph& gl : g.rows[0].glyphs) EXPECT_LT(gl.x, 27) << "trailing spaces stay at the row's end";
    }
}

}  // namespace
}  // namespace tarnwick::theme
