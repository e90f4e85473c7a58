/*
 * Turns a LayoutJob into a Galley of positioned glyphs, finds cursors in it and caches the
 * results. layout() decodes the sections into one character array, marks emoji and characters
 * without room, shapes right-to-left paragraphs, measures each section and breaks the items into
 * rows through Builder. Eliding, visual reordering, vertical placement and horizontal alignment
 * follow in that order. Rows keep their glyphs in text order throughout, which lets cursor_rect
 * and cursor_at translate between character indices and positions. LayoutCache wraps layout(),
 * keyed by hash_job and checked against the whole job and the metrics generation.
 */
#include "theme/text_layout.hpp"

#include "base/utf8.hpp"
#include "theme/bidi.hpp"
#include "theme/emoji_font.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace tarnwick::theme {
namespace {

// Break opportunities: ordinary spaces. No-break spaces (U+00A0, U+202F)
// keep their neighbours together.
bool is_space(char32_t c) {
    return c == U' ' || c == U'\t' || (c >= 0x2000 && c <= 0x200A) || c == 0x205F || c == 0x3000;
}

// One character ready to place: its advance, the space before it (a
// section's leading space) and the face height of its section.
struct Item {
    char32_t ch;
    float lead;
    float advance;
    float face_height;
    std::uint32_t section;
    std::uint8_t emoji = 0;
    bool hidden = false;
    std::uint8_t level = 0;
};

// Characters that take no room and draw nothing, whatever the fonts say.
bool no_room(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE01EF);
}

// Cuts the items into rows. The calls have to cover the items in order and without gaps: next_char
// gives each row its first_char and moves on by the row's characters plus its line break, which
// keeps it equal to the index of the next item.
struct Builder {
    const LayoutJob& job;
    const std::vector<Item>& items;
    Galley& g;
    std::size_t next_char = 0;

    void finish(std::size_t from, std::size_t to, bool newline, bool wrapped, std::uint32_t empty_section) {
        Row row;
        row.first_char = next_char;
        float pen = 0;
        for (std::size_t i = from; i < to; ++i) {
            const Item& it = items[i];
            pen += it.lead;
            row.glyphs.push_back(
                {it.ch, pen, 0, it.advance, it.face_height, it.section, false, it.emoji, it.hidden, it.level});
            pen += it.advance;
        }
        row.char_count = (to - from) + (newline ? 1 : 0);
        row.ends_with_newline = newline;
        next_char += row.char_count;
        // Only a wrapped row drops its trailing spaces: "ab " at 10 points a character is 20 wide
        // when wrapped, but 30 before a line break or at the end of the text.
        row.width = measured_width(row, wrapped);
        // Remember which section an empty row takes its height from.
        if (row.glyphs.empty()) row.height = empty_height(empty_section);
        g.rows.push_back(std::move(row));
    }

    static float measured_width(const Row& row, bool trim_spaces) {
        std::size_t n = row.glyphs.size();
        if (trim_spaces)
            while (n > 0 && is_space(row.glyphs[n - 1].ch)) --n;
        return n == 0 ? 0.f : row.glyphs[n - 1].x + row.glyphs[n - 1].advance;
    }

    // A fixed line height wins, then the face height measured for the section's first item, then
    // the font size for a section that produced no items.
    float empty_height(std::uint32_t section) const {
        if (job.sections.empty()) return 0;
        const auto& f = job.sections[std::min<std::size_t>(section, job.sections.size() - 1)].format;
        for (const auto& it : items)
            if (it.section == section && !f.line_height) return it.face_height;
        return f.line_height ? *f.line_height : f.size;
    }
};

void place_vertically(Galley& g, const LayoutJob& job) {
    float top = 0;
    for (Row& row : g.rows) {
        if (!row.glyphs.empty()) {
            float h = 0;
            for (const Glyph& gl : row.glyphs) {
                const auto& f = job.sections[gl.section].format;
                h = std::max(h, f.line_height ? *f.line_height : gl.height);
            }
            row.height = h;
        }
        row.top = top;
        for (Glyph& gl : row.glyphs) {
            // In a 20-point row a 14-point face has 6 to spare: y is top, top + 3 or top + 6. A
            // line height below the face height makes this negative and lifts centred and
            // bottom-aligned glyphs above the row's top.
            const float spare = row.height - gl.height;
            switch (job.sections[gl.section].format.valign) {
                case VAlign::Top: gl.y = top; break;
                case VAlign::Center: gl.y = top + spare * 0.5f; break;
                case VAlign::Bottom: gl.y = top + spare; break;
            }
        }
        top += row.height;
    }
    g.height = top;
}

// Ends the last kept row with the overflow character, styled like the row's last glyph, or like
// section_after when the row is empty. The rows have to be cut already but not yet reordered,
// since glyphs are removed from the end of the text.
void elide_last_row(Galley& g, TextMetrics& metrics, std::uint32_t section_after) {
    Row& row = g.rows.back();
    row.ends_with_newline = false;
    row.char_count = row.glyphs.size();
    g.elided = true;
    const char32_t oc = g.job.wrap.overflow_character;
    if (oc != 0) {
        const std::uint32_t section = row.glyphs.empty() ? section_after : row.glyphs.back().section;
        const TextFormat& f = g.job.sections[section].format;
        float adv = 0;
        metrics.advances(f.font(), std::u32string_view(&oc, 1), &adv);
        adv += f.extra_letter_spacing;
        const float max = g.job.wrap.max_width;
        // With a width of 100 and a mark of 8, the last glyph has to end at 92 or before. An
        // emoji's hidden characters end where the emoji does, so they are dropped together with
        // it.
        while (!row.glyphs.empty() && row.glyphs.back().x + row.glyphs.back().advance + adv > max)
            row.glyphs.pop_back();
        // "word …" reads as a stray space: the mark follows the last letter.
        while (!row.glyphs.empty() && is_space(row.glyphs.back().ch)) row.glyphs.pop_back();
        const float x = row.glyphs.empty() ? 0.f : row.glyphs.back().x + row.glyphs.back().advance;
        row.char_count = row.glyphs.size();
        row.glyphs.push_back({oc, x, 0, adv, metrics.row_height(f.font()), section, true});
    }
    row.width = Builder::measured_width(row, false);
    g.char_count = row.first_char + row.char_count;
}

// Right-to-left runs of a row in visual order: the glyphs keep the text's
// order, their x the visual one. A glyph that takes no room (a mark over a
// letter, the rest of an emoji) stays with the glyph before it, and spaces
// that end a row stay at its end.
void reorder(Row& row) {
    bool rtl = false;
    for (const Glyph& g : row.glyphs) rtl = rtl || g.level % 2 == 1;
    if (!rtl) return;
    std::size_t end = row.glyphs.size();
    while (end > 0 && is_space(row.glyphs[end - 1].ch) && !row.glyphs[end - 1].overflow) --end;
    // Units: a glyph with the zero-width glyphs after it; the space before it.
    std::vector<std::size_t> starts;
    std::vector<std::uint8_t> levels;
    for (std::size_t i = 0; i < end; ++i) {
        if (i > 0 && row.glyphs[i].advance == 0 && !row.glyphs[i].overflow) continue;
        starts.push_back(i);
        levels.push_back(row.glyphs[i].level);
    }
    starts.push_back(end);
    // Glyphs do not store their leading space, so the gaps are read back from the old x values;
    // this has to happen before the first of them is overwritten.
    std::vector<float> lead(row.glyphs.size(), 0);
    for (std::size_t i = 0; i < row.glyphs.size(); ++i)
        lead[i] = row.glyphs[i].x - (i == 0 ? 0.f : row.glyphs[i - 1].x + row.glyphs[i - 1].advance);
    float pen = 0;
    // Of two right-to-left letters of 10 and 20 points, the second is placed first, at 0, and the
    // first at 20. Within a unit the text's order stays.
    for (std::size_t u : bidi::visual_order(levels)) {
        for (std::size_t i = starts[u]; i < starts[u + 1]; ++i) {
            pen += lead[i];
            row.glyphs[i].x = pen;
            pen += row.glyphs[i].advance;
        }
    }
    for (std::size_t i = end; i < row.glyphs.size(); ++i) {
        pen += lead[i];
        row.glyphs[i].x = pen;
        pen += row.glyphs[i].advance;
    }
}

}  // namespace

void LayoutJob::append(std::string_view more, float leading_space, const TextFormat& format) {
    Section s;
    s.leading_space = leading_space;
    s.begin = text.size();
    text.append(more);
    s.end = text.size();
    s.format = format;
    sections.push_back(s);
}

Galley layout(const LayoutJob& job, TextMetrics& metrics) {
    Galley g;
    // A copy, because glyphs name their sections by index: painting reads the formats from it and
    // the cache compares it with later jobs.
    g.job = job;

    // Every section's characters, then what draws them: emoji, and for
    // right-to-left text the joined forms and levels of each paragraph.
    std::u32string all;
    // One more entry than there are sections, so section si spans section_start[si] to
    // section_start[si + 1], also for the last one.
    std::vector<std::size_t> section_start(job.sections.size() + 1, 0);
    for (std::uint32_t si = 0; si < job.sections.size(); ++si) {
        const Section& s = job.sections[si];
        const std::size_t b = std::min(s.begin, job.text.size()), e = std::clamp(s.end, b, job.text.size());
        section_start[si] = all.size();
        all += utf8::decode(std::string_view(job.text).substr(b, e - b));
    }
    section_start[job.sections.size()] = all.size();
    std::vector<std::uint8_t> emoji_len(all.size(), 0), levels(all.size(), 0);
    std::vector<bool> hidden(all.size(), false);
    for (std::uint32_t si = 0; si < job.sections.size(); ++si) {
        const std::u32string_view sec = std::u32string_view(all).substr(
            section_start[si], section_start[si + 1] - section_start[si]);
        for (std::size_t i = 0; i < sec.size();) {
            const std::size_t n = std::min<std::size_t>(emoji::cluster_at(sec, i), 255);
            if (n == 0) {
                hidden[section_start[si] + i] = no_room(sec[i]);
                ++i;
                continue;
            }
            emoji_len[section_start[si] + i] = static_cast<std::uint8_t>(n);
            for (std::size_t k = 1; k < n; ++k) hidden[section_start[si] + i + k] = true;
            i += n;
        }
    }
    // Runs after the emoji search, which needs the characters before shaping replaces them. When
    // skipped, the levels stay 0 and reorder() leaves the rows alone.
    if (job.visual_order && bidi::needs(all)) {
        std::vector<std::uint32_t> section_of(all.size(), 0);
        for (std::uint32_t si = 0; si < job.sections.size(); ++si)
            for (std::size_t i = section_start[si]; i < section_start[si + 1]; ++i) section_of[i] = si;
        auto isolated = [&](std::size_t i) { return job.sections[section_of[i]].format.isolate; };
        std::u32string text;
        std::vector<std::size_t> at;
        for (std::size_t p = 0; p < all.size();) {
            std::size_t q = all.find(U'\n', p);
            if (q == std::u32string::npos) q = all.size();
            // An isolated section is read as one neutral piece of its
            // paragraph (between U+2068 and U+2069, which it does not hold).
            text.clear();
            // Maps a character of the paragraph to its place in the analysed text, which the
            // isolate marks shift: for ab@c with @ isolated, the entries are 0, 1, 3 and 5.
            at.assign(q - p, 0);
            for (std::size_t i = p; i < q; ++i) {
                if (isolated(i) && (i == p || section_of[i - 1] != section_of[i])) text.push_back(0x2068);
                at[i - p] = text.size();
                text.push_back(all[i]);
                if (isolated(i) && (i + 1 == q || section_of[i + 1] != section_of[i])) text.push_back(0x2069);
            }
            if (auto para = bidi::analyse(text)) {
                for (std::size_t i = p; i < q; ++i) {
                    // Emoji keep their characters, as the painter reads the cluster back from the
                    // glyphs.
                    if (emoji_len[i] == 0 && !hidden[i]) all[i] = para->shaped[at[i - p]];
                    levels[i] = para->levels[at[i - p]];
                }
                if (q < all.size()) levels[q] = para->base;
            }
            p = q + 1;
        }
    }

    std::vector<Item> items;
    items.reserve(all.size());
    std::u32string chars;
    std::vector<float> adv;
    for (std::uint32_t si = 0; si < job.sections.size(); ++si) {
        const Section& s = job.sections[si];
        const std::size_t from = section_start[si], count = section_start[si + 1] - from;
        if (count == 0) continue;
        // An emoji is measured here, not by the fonts: they are never asked for its characters.
        chars.assign(all, from, count);
        for (std::size_t i = 0; i < count; ++i)
            if (emoji_len[from + i] || hidden[from + i]) chars[i] = U' ';
        adv.assign(count, 0.f);
        const FontSpec font = s.format.font();
        metrics.advances(font, chars, adv.data());
        const float face = metrics.row_height(font);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t k = from + i;
            const bool nl = all[k] == U'\n';
            float a = adv[i];
            if (emoji_len[k]) a = emoji::advance(s.format.size);
            if (hidden[k]) a = 0;
            // Each character gives one item, line breaks and hidden characters included, so item
            // indices are character indices. Hidden ones get no letter spacing; otherwise an emoji
            // of several characters would be spaced several times.
            items.push_back({all[k], i == 0 ? s.leading_space : 0.f,
                             nl ? 0.f : a + (hidden[k] ? 0.f : s.format.extra_letter_spacing), face, si, emoji_len[k],
                             hidden[k], levels[k]});
        }
    }

    Builder b{job, items, g};
    const float max_width = job.wrap.max_width;
    std::size_t row_start = 0;
    std::uint32_t last_section = 0;
    float x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        last_section = it.section;
        if (it.ch == U'\n') {
            b.finish(row_start, i, true, false, it.section);
            row_start = i + 1;
            x = 0;
            continue;
        }
        // A row takes its first character however wide it is, so each break moves forward. Spaces
        // may run past the limit, since a wrapped row's width leaves them out.
        const float w = it.lead + it.advance;
        // An emoji's later characters never start a row of their own.
        if (x + w > max_width && i > row_start && !is_space(it.ch) && !it.hidden) {
            // With 10-point characters and a width of 50, "ab cdef" overflows at e: the search
            // back finds the space and breaks after it, so the row holds "ab " and cd moves down,
            // leaving x at 20 before e is added. Without a space in the row, the word is broken
            // right before this character.
            std::size_t brk = i;
            if (!job.wrap.break_anywhere) {
                for (std::size_t j = i; j > row_start; --j)
                    if (is_space(items[j - 1].ch)) {
                        brk = j;
                        break;
                    }
            }
            while (brk > row_start + 1 && items[brk].hidden) --brk;
            b.finish(row_start, brk, false, true, it.section);
            row_start = brk;
            x = 0;
            for (std::size_t j = brk; j < i; ++j) x += items[j].lead + items[j].advance;
        }
        x += w;
    }
    // An empty text still gets one row, and a final line break an empty row after it, so the
    // cursor has a place to sit.
    if (row_start < items.size() || g.rows.empty() || g.rows.back().ends_with_newline)
        b.finish(row_start, items.size(), false, false, last_section);

    g.char_count = b.next_char;
    if (job.wrap.max_rows == 0) {
        g.elided = !items.empty();
        g.rows.clear();
        g.char_count = 0;
    } else if (g.rows.size() > job.wrap.max_rows) {
        // Read before the resize, which destroys this row.
        const Row& first_cut = g.rows[job.wrap.max_rows];
        const std::uint32_t after = first_cut.glyphs.empty() ? last_section : first_cut.glyphs.front().section;
        g.rows.resize(job.wrap.max_rows);
        elide_last_row(g, metrics, after);
    }

    // Comes after eliding, which cuts at the end of the text. The row widths stay right, as
    // reordering only moves the same advances and gaps about.
    for (Row& r : g.rows) reorder(r);
    place_vertically(g, job);
    for (const Row& r : g.rows) g.width = std::max(g.width, r.width);
    if (job.halign != HAlign::Left) {
        // In a block 100 wide, a row of 60 moves by 20 when centred and by 40 at the right. The
        // block is as wide as its widest row, not as the wrap width.
        const float f = job.halign == HAlign::Center ? 0.5f : 1.f;
        for (Row& r : g.rows) {
            r.left = (g.width - r.width) * f;
            for (Glyph& gl : r.glyphs) gl.x += r.left;
        }
    }
    return g;
}

// Finds the row by character range, so an index at a wrap belongs to the next row: after a first
// row of 3 characters, index 3 is the first glyph below. A line break has no glyph and gets the
// end of its row; an index cut off by the row limit gets the end of the last row's own text,
// before the overflow mark.
Rect Galley::cursor_rect(std::size_t index) const {
    if (rows.empty()) return {0, 0, 0, 0};
    auto end_x = [](const Row& r) {
        for (auto it = r.glyphs.rbegin(); it != r.glyphs.rend(); ++it)
            if (!it->overflow) return it->x + it->advance;
        return r.left;
    };
    for (const Row& r : rows) {
        if (index < r.first_char + r.char_count) {
            const std::size_t col = index - r.first_char;
            const float x = col < r.glyphs.size() && !r.glyphs[col].overflow ? r.glyphs[col].x : end_x(r);
            return {x, r.top, x, r.top + r.height};
        }
    }
    const Row& r = rows.back();
    const float x = end_x(r);
    if (r.ends_with_newline) {
        // The cursor after a final line break sits on the empty row below.
        return {0, r.top + r.height, 0, r.top + 2 * r.height};
    }
    return {x, r.top, x, r.top + r.height};
}

std::size_t Galley::cursor_at(float x, float y) const {
    if (rows.empty()) return 0;
    const Row* row = &rows.back();
    for (const Row& r : rows)
        if (y < r.top + r.height) {
            row = &r;
            break;
        }
    std::size_t col = 0;
    for (const Glyph& gl : row->glyphs) {
        // With 10-point glyphs from 0, x = 14 is left of the second middle at 15 and gives column
        // 1, while x = 16 gives 2. The walk relies on x growing in text order, as with
        // visual_order off.
        if (gl.overflow || x < gl.x + gl.advance * 0.5f) break;
        ++col;
    }
    // Keeps the cursor before the row's line break; after it, the index would belong to the next
    // row.
    return row->first_char + std::min(col, row->char_count - (row->ends_with_newline ? 1 : 0));
}

// Only narrows the search: LayoutCache compares whole jobs, so a collision costs a comparison and
// not a wrong galley.
std::uint64_t hash_job(const LayoutJob& job) {
    std::uint64_t h = std::hash<std::string_view>{}(job.text);
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    auto f = [&mix](float v) { mix(std::bit_cast<std::uint32_t>(v)); };
    for (const Section& s : job.sections) {
        f(s.leading_space);
        mix(s.begin);
        mix(s.end);
        const TextFormat& t = s.format;
        f(t.size);
        mix(hex_of(t.color));
        // Packed without overlap: italics in bit 0, valign in bits 1 and 2, isolate in bit 3,
        // weight from bit 4.
        mix(static_cast<std::uint64_t>(t.weight) << 4 | (t.italics ? 1 : 0) | static_cast<unsigned>(t.valign) << 1 |
            (t.isolate ? 8u : 0u));
        f(t.extra_letter_spacing);
        f(t.line_height.value_or(-1.f));
    }
    f(job.wrap.max_width);
    mix(job.wrap.max_rows);
    // The character fills the bits below 32; break_anywhere takes bit 32, halign 33 and 34,
    // visual_order 35.
    mix(job.wrap.overflow_character | (job.wrap.break_anywhere ? 1ull << 32 : 0) |
        static_cast<std::uint64_t>(job.halign) << 33 | static_cast<std::uint64_t>(job.visual_order) << 35);
    return h;
}

std::shared_ptr<const Galley> LayoutCache::layout(const LayoutJob& job, TextMetrics& metrics) {
    const std::uint64_t key = hash_job(job);
    const std::uint64_t gen = metrics.generation();
    auto [lo, hi] = entries_.equal_range(key);
    for (auto it = lo; it != hi; ++it) {
        // The generation test refuses galleys measured before the fonts changed. Such entries are
        // no longer marked as used, so a later end_frame() drops them.
        if (it->second.generation == gen && it->second.galley->job == job) {
            it->second.used = frame_;
            return it->second.galley;
        }
    }
    auto galley = std::make_shared<const Galley>(theme::layout(job, metrics));
    entries_.emplace(key, Entry{galley, gen, frame_});
    return galley;
}

void LayoutCache::end_frame() {
    // Erasing comes before the frame counter moves; the other way round no entry would match and
    // the cache would empty itself each frame. A galley still held by a caller outlives its entry.
    std::erase_if(entries_, [this](const auto& kv) { return kv.second.used != frame_; });
    ++frame_;
}

}  // namespace tarnwick::theme
