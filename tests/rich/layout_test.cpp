// Rich text layout over round-number metrics: spans, placeholders, the
// edited mark, character rectangles, what the pointer is over, and the
// shortening of one-line previews.
#include <gtest/gtest.h>

#include <cmath>

#include "rich/layout.hpp"
#include "support/fake_metrics.hpp"
#include "support/fake_pictures.hpp"
#include "theme/palette.hpp"

namespace tarnwick::rich {
namespace {

// At 15 points the fake metrics advance 7.5 per character (9 in semibold;
// the fixture avoids "i" and "W", which differ).
const Style k_style{15, theme::hex(0x111111ff), theme::hex(0x2222ccff), theme::hex(0x333333ff),
                    theme::hex(0x44444444)};
// Passed apart from the style because it is optional: a colour adds the " (edited)" mark, nullopt
// leaves it out.
const theme::Rgba k_edited = theme::hex(0x888888ff);

// The members are initialised in the order they are declared, so metrics and segs have to stay
// above laid, which is built from both. The infinite width keeps everything on one row, and the
// tests below rely on that for their fixed x positions.
struct Fixture {
    test::FakeMetrics metrics;
    std::vector<Seg> segs = segments("Ho @Ann see https://a.co/x \U0001F44D ok", {"Ann"}, "Bo");
    Laid laid = layout_with(metrics, segs, k_style, k_edited, INFINITY);
};

// The results are whole points even for a fractional size: 13.5 gives the same 20 and 19 as 14.
TEST(RichLayout, SizesFollowTheFontSize) {
    struct Row {
        float size, line, emoji;
    } rows[] = {{15, 22, 21}, {12, 17, 17}, {14, 20, 19}, {13.5f, 20, 19}};
    for (const Row& r : rows) {
        EXPECT_EQ(line_height(r.size), r.line) << r.size;
        EXPECT_EQ(emoji_side(r.size), r.emoji) << r.size;
    }
}

TEST(RichLayout, SpansCountCharactersOfTheLaidOutText) {
    Fixture f;
    // Plain text gets no span, so the mention, the link and the emoji are the three, in text
    // order.
    ASSERT_EQ(f.laid.spans.size(), 3u);
    // "Ho " then "@Ann" (its "@" counts), " see ", the url, " ", one square.
    EXPECT_EQ(f.laid.spans[0].seg, mention_seg("Ann", false));
    // Ranges are half open. "Ho " takes characters 0 to 2, so the mention is 3 to 7; " see " takes
    // five more, so the 14 characters of the url are 12 to 26.
    EXPECT_EQ(f.laid.spans[0].begin, 3u);
    EXPECT_EQ(f.laid.spans[0].end, 7u);
    EXPECT_EQ(f.laid.spans[1].seg, link_seg("https://a.co/x"));
    EXPECT_EQ(f.laid.spans[1].begin, 12u);
    EXPECT_EQ(f.laid.spans[1].end, 26u);
    EXPECT_EQ(f.laid.spans[2].seg.kind, Seg::Emoji);
    EXPECT_EQ(f.laid.spans[2].begin, 27u);
    EXPECT_EQ(f.laid.spans[2].end, 28u);
    EXPECT_EQ(f.laid.emoji_px, 21);
    EXPECT_EQ(f.laid.galley->height, 22);
    // " ok" and " (edited)" follow the square.
    EXPECT_EQ(f.laid.galley->char_count, 40u);
}

TEST(RichLayout, SectionsCarryTheirLook) {
    Fixture f;
    const auto& s = f.laid.galley->job.sections;
    // One section for each segment and one for the mark: "Ho ", the mention, " see ", the url, a
    // space, the placeholder, " ok" and " (edited)". The indices below depend on this order.
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[1].format.weight, 600);  // the mention
    EXPECT_EQ(s[1].format.color, k_style.mention);
    EXPECT_EQ(s[1].leading_space, 3);
    EXPECT_EQ(s[2].leading_space, 3);  // air after the mention too
    EXPECT_EQ(s[3].format.color, k_style.link);
    // The placeholder takes up room in the row but must not show, since the picture is painted in
    // its place.
    EXPECT_EQ(s[5].format.color, theme::TRANSPARENT);  // the placeholder
    // A shared line height and centring keep the smaller mark and the placeholder from changing
    // the height of the row.
    for (const auto& sec : s) {
        EXPECT_EQ(sec.format.line_height, 22);
        EXPECT_EQ(sec.format.valign, theme::VAlign::Center);
    }
    EXPECT_TRUE(s[7].format.italics);
    EXPECT_FLOAT_EQ(s[7].format.size, 0.74f * 15);
    EXPECT_EQ(s[7].format.color, k_edited);
    // Here begin is used as an offset into the string, whereas the begin of a span counts
    // characters.
    EXPECT_EQ(f.laid.galley->job.text.substr(s[7].begin), " (edited)");

    EXPECT_EQ(s[7].leading_space, 0) << "after text the mark's own space is enough";
    const auto ends = layout_with(f.metrics, segments("Ho @Ann", {"Ann"}, "Bo"), k_style, k_edited, INFINITY);
    EXPECT_EQ(ends.galley->job.sections.back().leading_space, 3) << "after a pill the mark keeps clear of it";

    const auto me = layout_with(f.metrics, segments("@Ann", {"Ann"}, "Ann"), k_style, std::nullopt, INFINITY);
    EXPECT_EQ(me.galley->job.sections[0].format.color, theme::WHITE);
    EXPECT_EQ(me.galley->job.sections.size(), 1u) << "no edited mark unless asked for";
}

TEST(RichLayout, TwoMentionsInARowAreSixPointsApart) {
    test::FakeMetrics m;
    const auto laid = layout_with(m, {mention_seg("A", false), mention_seg("B", false)}, k_style, std::nullopt, INFINITY);
    // Each mention is two characters long with its "@", so the ranges are 0 to 2 and 2 to 4.
    const auto a = Laid::rects(*laid.galley, 0, 2, {0, 0}), b = Laid::rects(*laid.galley, 2, 4, {0, 0});
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // The 3 points after the first mention and the 3 before the second add up. Each pill reaches 3
    // points past its text, so with less air neighbouring pills would overlap.
    EXPECT_FLOAT_EQ(b[0].x0 - a[0].x1, 6);
}

TEST(RichLayout, EmojiPlaceholderKeepsThePicturesWidth) {
    Fixture f;
    const auto r = Laid::rects(*f.laid.galley, 27, 28, {0, 0});
    ASSERT_EQ(r.size(), 1u);
    // The square's 21 points plus 1.5 of air, so a picture of emoji_px fits without touching its
    // neighbours.
    EXPECT_FLOAT_EQ(r[0].width(), 21 + 1.5f);
    EXPECT_FLOAT_EQ(r[0].height(), 22);
}

TEST(RichLayout, RectsOfARangeOneRowAndWrapped) {
    Fixture f;
    // An empty range yields no rectangle at all, not one of zero width.
    EXPECT_TRUE(Laid::rects(*f.laid.galley, 5, 5, {0, 0}).empty());
    // The url on one row, shifted by the origin: 102 .. 207 from the left.
    const auto one = Laid::rects(*f.laid.galley, 12, 26, {10, 20});
    ASSERT_EQ(one.size(), 1u);
    // The left edge is 22.5 for "Ho ", 3 of air, 36 for the mention, 3 of air and 37.5 for " see
    // ", together 102. The url adds 14 x 7.5 = 105. The origin then moves x by 10 and y by 20.
    EXPECT_EQ(one[0], (theme::Rect{112, 20, 217, 42}));

    // A link over two rows: two rectangles, the first to the block's edge.
    test::FakeMetrics m;
    // The url has 25 characters, 187.5 points, so it cannot fit in 120 and has to break inside
    // itself.
    const auto wrapped =
        layout_with(m, segments("look https://example.org/a/b/c", {}, ""), k_style, std::nullopt, 120);
    ASSERT_GE(wrapped.galley->rows.size(), 2u);
    const Span& link = wrapped.spans.at(0);
    const auto rs = Laid::rects(*wrapped.galley, link.begin, link.end, {0, 0});
    ASSERT_GE(rs.size(), 2u);
    EXPECT_FLOAT_EQ(rs[0].x1, wrapped.galley->width);
    EXPECT_GT(rs[1].y0, rs[0].y0);
    EXPECT_FLOAT_EQ(rs[1].x0, 0);
    test::FakePictures pics;
    // The middle of the link's second rectangle. The hit still has to carry the whole url, not
    // just the part on that row.
    const ImVec2 on_second{(rs[1].x0 + rs[1].x1) / 2, (rs[1].y0 + rs[1].y1) / 2};
    EXPECT_EQ(wrapped.paint(pics, nullptr, k_style, {0, 0}, on_second), (Hit{Hit::Link, "https://example.org/a/b/c"}));
}

// In a message that reads right to left, a mention's pill still covers
// exactly its own glyphs, wherever the reordering put them, and the pointer
// over it finds it.
TEST(RichLayout, AMentionInRightToLeftTextKeepsItsPill) {
    test::FakeMetrics m;
    const auto laid = layout_with(m, segments("\u05e9\u05dc\u05d5\u05dd @Ann \u05ea\u05d5\u05d3\u05d4", {"Ann"}, "Bo"),
                                  k_style, std::nullopt, INFINITY);
    ASSERT_EQ(laid.spans.size(), 1u);
    const Span& mention = laid.spans[0];
    const auto rs = Laid::rects(*laid.galley, mention.begin, mention.end, {0, 0});
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_FLOAT_EQ(rs[0].width(), 4 * 9) << "four semibold characters";
    // The expected edges are gathered from the glyphs themselves. They are stored in text order
    // while x is where each one is drawn, so the first and last of the range need not be the
    // outermost. With a single row, character numbers serve directly as glyph indices.
    float lo = INFINITY, hi = -INFINITY;
    const auto& glyphs = laid.galley->rows.at(0).glyphs;
    for (std::size_t i = mention.begin; i < mention.end; ++i) {
        lo = std::min(lo, glyphs[i].x);
        hi = std::max(hi, glyphs[i].x + glyphs[i].advance);
    }
    EXPECT_FLOAT_EQ(rs[0].x0, lo);
    EXPECT_FLOAT_EQ(rs[0].x1, hi);
    EXPECT_GT(glyphs[0].x, rs[0].x1) << "the first Hebrew word stands right of the mention";
    test::FakePictures pics;
    const ImVec2 on{(rs[0].x0 + rs[0].x1) / 2, (rs[0].y0 + rs[0].y1) / 2};
    EXPECT_EQ(laid.paint(pics, nullptr, k_style, {0, 0}, on), (Hit{Hit::Mention, "Ann"}));
}

TEST(RichLayout, WhatThePointerIsOver) {
    Fixture f;
    test::FakePictures pics;
    const ImVec2 o{10, 20};
    const float mid = 20 + 11;
    struct Case {
        const char* what;
        std::optional<ImVec2> pointer;
        std::optional<Hit> want;
    } cases[] = {
        {"the link", ImVec2{10 + 150, mid}, Hit{Hit::Link, "https://a.co/x"}},
        {"the link's last pixel", ImVec2{10 + 207, mid}, Hit{Hit::Link, "https://a.co/x"}},
        {"the mention", ImVec2{10 + 40, mid}, Hit{Hit::Mention, "Ann"}},
        {"the pill's padding left of the @", ImVec2{10 + 25.5f - 2.5f, mid}, Hit{Hit::Mention, "Ann"}},
        {"above the pill", ImVec2{10 + 40, mid - 10.5f}, std::nullopt},
        {"plain text", ImVec2{10 + 5, mid}, std::nullopt},
        {"the emoji", ImVec2{10 + 225, mid}, std::nullopt},
        {"the edited mark", ImVec2{10 + 280, mid}, std::nullopt},
        {"below the text", ImVec2{10 + 150, 20 + 23}, std::nullopt},
        {"no pointer", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With no draw list, the call is used for its answer alone, so no ImGui frame is needed.
        EXPECT_EQ(f.laid.paint(pics, nullptr, k_style, o, c.pointer), c.want);
    }
}

TEST(RichLayout, ALinkWinsOverAPillItTouches) {
    test::FakeMetrics m;
    const auto laid = layout_with(m, {mention_seg("Ann", false), link_seg("https://a")}, k_style, std::nullopt, INFINITY);
    test::FakePictures pics;
    // This is the mention's text, 3 to 39, without the padding. The link starts at 42, where both
    // could claim the pointer; at 41 just the pill can.
    const auto pill = Laid::rects(*laid.galley, 0, 4, {0, 0}).at(0);
    // The pill reaches 3 points past the mention: exactly where the link starts.
    EXPECT_EQ(laid.paint(pics, nullptr, k_style, {0, 0}, ImVec2{pill.x1 + 3, 11}), (Hit{Hit::Link, "https://a"}));
    EXPECT_EQ(laid.paint(pics, nullptr, k_style, {0, 0}, ImVec2{pill.x1 + 2, 11}), (Hit{Hit::Mention, "Ann"}));
}

TEST(RichLayout, LinksTheDesktopWouldRefuseArePlainText) {
    test::FakeMetrics m;
    // A control character does not end a link, but such a link is never opened.
    const auto segs = segments("x https://a\x01z y", {}, "");
    // The grammar does call this a link, so it is the layout that turns it down: it records no
    // span and uses the text colour.
    ASSERT_EQ(segs.at(1).kind, Seg::Link);
    const auto laid = layout_with(m, segs, k_style, std::nullopt, INFINITY);
    EXPECT_TRUE(laid.spans.empty());
    EXPECT_EQ(laid.galley->job.sections.at(1).format.color, k_style.text);
}

TEST(RichLayout, MalformedBytesKeepSpansInStep) {
    test::FakeMetrics m;
    const auto laid = layout_with(m, segments("a\xff\xfe @Ann", {"Ann"}, ""), k_style, std::nullopt, INFINITY);
    ASSERT_EQ(laid.spans.size(), 1u);
    // Each malformed byte counts as one character: "a", two bad bytes and the space make 4, and
    // "@Ann" brings the total to 8. If spans and galley counted them differently, pills and links
    // would slide off their text.
    EXPECT_EQ(laid.spans[0].begin, 4u);
    EXPECT_EQ(laid.galley->char_count, 8u);
}

// Two characters go at each step until the rest and the ellipsis fit. At 39, "Hello w" with its
// ellipsis needs 40, so "Hello" is next. At 29, "Hell" would fit but is never tried. A space left
// at the cut is dropped, so "ab " becomes "ab". When nothing fits the ellipsis stays, even at
// width 0, while empty text stays empty.
TEST(RichLine, ShortensTwoCharactersAtATime) {
    test::FakeMetrics m;  // 5 points a character at size 10, the ellipsis too
    struct Case {
        std::string text;
        float width;
        std::string want;
    } cases[] = {
        {"Hello world", 55, "Hello world"},
        {"Hello world", 54, "Hello wor\u2026"},
        {"Hello world", 49, "Hello w\u2026"},
        {"Hello world", 39, "Hello\u2026"},  // "Hello " loses its space
        {"Hello world", 29, "Hel\u2026"},
        {"Hello world", 19, "H\u2026"},
        {"Hello world", 9, "\u2026"},
        {"Hello world", 0, "\u2026"},
        {"ab cd", 24, "ab\u2026"},
        {"", 0, ""},
        {"\u00e9\u00e9\u00e9\u00e9", 19, "\u00e9\u00e9\u2026"},  // whole characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(shortened(m, c.text, 10, c.width), c.want) << c.text << " in " << c.width;
    // Emoji count as their pictures' width: 13.75 + 1 each at size 10.
    EXPECT_EQ(shortened(m, "\U0001F44D\U0001F44D\U0001F44D", 10, 40), "\U0001F44D\u2026");
}

}  // namespace
}  // namespace tarnwick::rich
