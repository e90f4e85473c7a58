/*
 * Builds one-style layout jobs, paints them relative to an anchor point and derives upper-cased
 * initials from a name. A string goes through job() into layout, and anchored() turns the size of
 * the resulting galley into the corner handed to paint_galley. paint_text gets its galley from
 * layout_cached, while paint_text_with lays out afresh over the metrics it is given. Initials take
 * a separate path: words are split on white space, cut by grapheme with ICU and passed through
 * upper().
 */
#include "theme/text.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/brkiter.h>

#include <memory>

#include <vector>

#include "base/utf8.hpp"
#include "theme/fonts.hpp"
#include "theme/text_paint.hpp"

namespace tarnwick::theme {

TextFormat format(Rgba color, float size, int weight) {
    TextFormat f;
    f.size = size;
    f.color = color;
    f.weight = weight;
    return f;
}

LayoutJob job(std::string_view text, Rgba color, float size, int weight) {
    LayoutJob j;
    j.append(text, 0, format(color, size, weight));
    return j;
}

ImVec2 anchored(Anchor anchor, ImVec2 pos, float w, float h) {
    // Centre moves back by half the size, right and bottom by all of it: with pos.x = 100 and w =
    // 40, x is 100, 80 or 60.
    const float x = anchor.h == HAlign::Left ? pos.x : anchor.h == HAlign::Center ? pos.x - w / 2 : pos.x - w;
    const float y = anchor.v == VAlign::Top ? pos.y : anchor.v == VAlign::Center ? pos.y - h / 2 : pos.y - h;
    return {x, y};
}

Rect paint_text_with(TextMetrics& metrics, ImDrawList* dl, Anchor anchor, std::string_view text, Rgba color,
                     ImVec2 pos, float size, int weight) {
    const Galley g = layout(job(text, color, size, weight), metrics);
    const ImVec2 c = anchored(anchor, pos, g.width, g.height);
    if (dl) paint_galley(dl, g, c);
    // The rectangle keeps the fractional corner; paint_galley floors only its own copy of it.
    return {c.x, c.y, c.x + g.width, c.y + g.height};
}

Rect paint_text(ImDrawList* dl, Anchor anchor, std::string_view text, Rgba color, ImVec2 pos, float size,
                int weight) {
    auto g = layout_cached(job(text, color, size, weight));
    const ImVec2 c = anchored(anchor, pos, g->width, g->height);
    if (dl) paint_galley(dl, *g, c);
    return {c.x, c.y, c.x + g->width, c.y + g->height};
}

std::string upper(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

namespace {

// The first `n` grapheme clusters of a word: what a reader takes for its
// letters (an emoji with its skin tone or joined parts, a letter with its marks).
std::u32string first_graphemes(const std::u32string& word, int n) {
    // One iterator per thread, since it carries a text and a position; each call sets its own text
    // before moving it.
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> b(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(b) : nullptr;
    }();
    if (!it) return word.substr(0, static_cast<std::size_t>(n));
    icu::UnicodeString u;
    for (char32_t c : word) u.append(static_cast<UChar32>(c));
    it->setText(u);
    std::int32_t end = it->first();
    for (int i = 0; i < n; ++i) {
        const std::int32_t next = it->next();
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    std::u32string out;
    // Boundaries are UTF-16 offsets, so the step is one or two units and a surrogate pair comes
    // out as one character.
    for (std::int32_t i = 0; i < end;) {
        const UChar32 c = u.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        i += U16_LENGTH(c);
    }
    return out;
}

}  // namespace

std::string initials(std::string_view name) {
    std::vector<std::u32string> words;
    std::u32string cur;
    for (char32_t c : utf8::decode(name)) {
        if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
            if (!cur.empty()) words.push_back(std::move(cur));
            // A moved-from string has no promised content, so it is cleared before the next word.
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) words.push_back(std::move(cur));
    if (words.empty()) return "?";
    std::u32string picked;
    // "Ada Lovelace" gives A and L; "ada" alone gives ad, then AD.
    if (words.size() == 1) picked = first_graphemes(words[0], 2);
    else picked = first_graphemes(words.front(), 1) + first_graphemes(words.back(), 1);
    return upper(utf8::encode(picked));
}

}  // namespace tarnwick::theme
