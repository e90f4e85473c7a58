#include "theme/text_layout.hpp"

#include "base/utf8.hpp"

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
};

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
            row.glyphs.push_back({it.ch, pen, 0, it.advance, it.face_height, it.section, false});
            pen += it.advance;
        }
        row.char_count = (to - from) + (newline ? 1 : 0);
        row.ends_with_newline = newline;
        next_char += row.char_count;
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
    g.job = job;

    std::vector<Item> items;
    items.reserve(job.text.size());
    std::u32string chars;
    std::vector<float> adv;
    for (std::uint32_t si = 0; si < job.sections.size(); ++si) {
        const Section& s = job.sections[si];
        const std::size_t b = std::min(s.begin, job.text.size()), e = std::clamp(s.end, b, job.text.size());
        chars = utf8::decode(std::string_view(job.text).substr(b, e - b));
        if (chars.empty()) continue;
        adv.assign(chars.size(), 0.f);
        const FontSpec font = s.format.font();
        metrics.advances(font, chars, adv.data());
        const float face = metrics.row_height(font);
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const bool nl = chars[i] == U'\n';
            items.push_back({chars[i], i == 0 ? s.leading_space : 0.f,
                             nl ? 0.f : adv[i] + s.format.extra_letter_spacing, face, si});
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
        const float w = it.lead + it.advance;
        if (x + w > max_width && i > row_start && !is_space(it.ch)) {
            std::size_t brk = i;
            if (!job.wrap.break_anywhere) {
                for (std::size_t j = i; j > row_start; --j)
                    if (is_space(items[j - 1].ch)) {
                        brk = j;
                        break;
                    }
            }
            b.finish(row_start, brk, false, true, it.section);
            row_start = brk;
            x = 0;
            for (std::size_t j = brk; j < i; ++j) x += items[j].lead + items[j].advance;
        }
        x += w;
    }
    if (row_start < items.size() || g.rows.empty() || g.rows.back().ends_with_newline)
        b.finish(row_start, items.size(), false, false, last_section);

    g.char_count = b.next_char;
    if (job.wrap.max_rows == 0) {
        g.elided = !items.empty();
        g.rows.clear();
        g.char_count = 0;
    } else if (g.rows.size() > job.wrap.max_rows) {
        const Row& first_cut = g.rows[job.wrap.max_rows];
        const std::uint32_t after = first_cut.glyphs.empty() ? last_section : first_cut.glyphs.front().section;
        g.rows.resize(job.wrap.max_rows);
        elide_last_row(g, metrics, after);
    }

    place_vertically(g, job);
    for (const Row& r : g.rows) g.width = std::max(g.width, r.width);
    if (job.halign != HAlign::Left) {
        const float f = job.halign == HAlign::Center ? 0.5f : 1.f;
        for (Row& r : g.rows) {
            r.left = (g.width - r.width) * f;
            for (Glyph& gl : r.glyphs) gl.x += r.left;
        }
    }
    return g;
}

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
        if (gl.overflow || x < gl.x + gl.advance * 0.5f) break;
        ++col;
    }
    return row->first_char + std::min(col, row->char_count - (row->ends_with_newline ? 1 : 0));
}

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
        mix(static_cast<std::uint64_t>(t.weight) << 2 | (t.italics ? 1 : 0) | static_cast<unsigned>(t.valign) << 1);
        f(t.extra_letter_spacing);
        f(t.line_height.value_or(-1.f));
    }
    f(job.wrap.max_width);
    mix(job.wrap.max_rows);
    mix(job.wrap.overflow_character | (job.wrap.break_anywhere ? 1ull << 32 : 0) |
        static_cast<std::uint64_t>(job.halign) << 33);
    return h;
}

std::shared_ptr<const Galley> LayoutCache::layout(const LayoutJob& job, TextMetrics& metrics) {
    const std::uint64_t key = hash_job(job);
    const std::uint64_t gen = metrics.generation();
    auto [lo, hi] = entries_.equal_range(key);
    for (auto it = lo; it != hi; ++it) {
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
    std::erase_if(entries_, [this](const auto& kv) { return kv.second.used != frame_; });
    ++frame_;
}

}  // namespace tarnwick::theme
