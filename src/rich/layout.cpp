/*
 * Turns message segments into a laid-out galley and paints it with mention pills, link underlines
 * and emoji pictures. job_for appends one section per segment to a layout job and records spans,
 * the character ranges of mentions, usable links and emoji; layout_with runs the job and keeps the
 * galley beside those spans. Painting maps each span back to rectangles through the galley's
 * cursor positions, so the character counts taken while building the job must agree with the
 * galley's. Single-line labels take the same path, after being cut to a width with an ellipsis.
 */
#include "rich/layout.hpp"

#include <cmath>
#include <functional>

#include "base/link_rule.hpp"
#include "base/utf8.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/colour.hpp"
#include "kit/input.hpp"
#include "kit/layout.hpp"

namespace tarnwick::rich {
namespace {

// Holds an emoji's place in the galley: it is laid out in a transparent colour and the picture is
// drawn over it.
constexpr char32_t k_square = 0x25A1;
constexpr float k_mention_air = 3;      // points each side of a mention
constexpr float k_pill_half = 0.68f;    // pill half-height, times the size
constexpr float k_edited_scale = 0.74f;

// The bytes as the layout will count them: repaired as the galley decodes
// them, so character ranges agree with the galley's.
std::string clean(std::string_view s) { return utf8::repaired(s); }

bool inside(const theme::Rect& r, ImVec2 p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

// The glyph of character `index`, when it has one (a line break has none).
const theme::Glyph* glyph_of(const theme::Galley& g, std::size_t index) {
    // Rows are taken in character order, so the first row ending beyond the index is the one that
    // holds it.
    for (const theme::Row& r : g.rows) {
        if (index < r.first_char + r.char_count) {
            const std::size_t col = index - r.first_char;
            return col < r.glyphs.size() && !r.glyphs[col].overflow ? &r.glyphs[col] : nullptr;
        }
    }
    return nullptr;
}

// Must use the size and weight job_for gives the square (400, upright), because job_for subtracts
// this advance from the picture's width.
float square_advance(theme::TextMetrics& metrics, float size) {
    float w = 0;
    const char32_t c = k_square;
    metrics.advances(theme::FontSpec{size, 400, false}, std::u32string_view(&c, 1), &w);
    return w;
}

std::vector<Seg> emojified(std::string_view text) {
    std::vector<Seg> segs;
    emojify(text, segs);
    return segs;
}

// One colour serves every role and the pill fill is transparent: single lines go through emojify
// alone, which yields no links or mentions.
Style line_style(theme::Rgba colour, float size) { return {size, colour, colour, colour, theme::TRANSPARENT}; }

// Lays out ever shorter heads of the text until one fits together with its ellipsis. When nothing
// fits, the bare ellipsis is returned even if it is wider than max_width.
std::string shortened_by(const std::function<float(std::string_view)>& width_of, std::string_view text,
                         float max_width) {
    if (width_of(text) <= max_width) return std::string(text);
    // Byte offset of every character, so cutting keeps whole characters.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i += utf8::decode_at(text, i).len) starts.push_back(i);
    std::size_t count = starts.size();
    std::string tried;
    while (count > 0) {
        // Two characters go at a time, which halves the measurements but may drop one more than
        // needed: five characters are tried as 3, 1 and 0.
        count = count >= 2 ? count - 2 : 0;
        std::string_view head = text.substr(0, count < starts.size() ? starts[count] : text.size());
        // Trailing white space goes before the ellipsis.
        while (!head.empty() && (head.back() == ' ' || head.back() == '\t' || head.back() == '\n')) head.remove_suffix(1);
        tried = std::string(head) + "\u2026";
        if (width_of(tried) <= max_width) return tried;
    }
    return "\u2026";
}

}  // namespace

float line_height(float size) { return std::round(1.45f * size); }
float emoji_side(float size) { return std::round(1.375f * size); }

// Pass null for spans when only the width matters. The edited mark is appended after the last
// segment and belongs to no span, so it is never part of a hit.
theme::LayoutJob job_for(const std::vector<Seg>& segs, const Style& style, std::optional<theme::Rgba> edited,
                         float wrap_width, float square_adv, std::vector<Span>* spans) {
    theme::LayoutJob job;
    job.wrap.max_width = wrap_width;
    const float lh = line_height(style.size);
    auto fmt = [&](theme::Rgba colour, int weight) {
        theme::TextFormat f;
        f.size = style.size;
        f.color = colour;
        f.weight = weight;
        f.line_height = lh;
        f.valign = theme::VAlign::Center;
        return f;
    };
    // Counts code points over all sections, plain text included, because spans index the whole
    // galley. "hi " followed by a mention of "bob" counts 3, then 4 for "@bob", giving the span 3
    // to 7.
    std::size_t chars = 0;
    bool after_mention = false;
    for (const Seg& seg : segs) {
        const bool mention = seg.kind == Seg::Mention;
        // Each side of a mention needs its own air: two mentions in a row are set 6 points apart,
        // 3 for each pill, so the pills meet without overlapping.
        const float lead = (after_mention ? k_mention_air : 0) + (mention ? k_mention_air : 0);
        std::string text;
        theme::TextFormat f;
        bool spanned = true;
        switch (seg.kind) {
        case Seg::Text:
            text = clean(seg.text);
            f = fmt(style.text, 400);
            spanned = false;
            break;
        case Seg::Link:
            text = clean(seg.text);
            // A link the desktop would refuse stays plain text.
            spanned = !link_refusal(seg.text);
            f = fmt(spanned ? style.link : style.text, 400);
            break;
        case Seg::Mention:
            text = "@" + clean(seg.text);
            f = fmt(seg.me ? theme::WHITE : style.mention, 600);
            break;
        case Seg::Emoji:
            utf8::append(text, k_square);
            f = fmt(theme::TRANSPARENT, 400);
            // The square spaced out to the picture's width plus a little air.
            f.extra_letter_spacing = emoji_side(style.size) + 0.1f * style.size - square_adv;
            break;
        }
        // Inside right-to-left text a link or a mention keeps its own order.
        f.isolate = seg.kind == Seg::Link || mention;
        const std::size_t n = utf8::count(text);
        // Without a span, paint neither underlines a refused link nor reports a hit on it. The
        // span copies the segment as given, so a hit returns the original text and not the
        // repaired one.
        if (spans && spanned) spans->push_back({chars, chars + n, seg});
        chars += n;
        job.append(text, lead, f);
        after_mention = mention;
    }
    if (edited) {
        theme::TextFormat f = fmt(*edited, 400);
        // Only the glyphs shrink; the line height set by fmt stays that of the full size, so the
        // mark keeps the same row height as the text.
        f.size = k_edited_scale * style.size;
        f.italics = true;
        // A pill reaches past its text: the mark keeps a space's distance from it.
        job.append(" (edited)", after_mention ? k_mention_air : 0, f);
    }
    return job;
}

// The square and the galley must be measured with the same metrics, or the emoji slots come out at
// the wrong width.
Laid layout_with(theme::TextMetrics& metrics, const std::vector<Seg>& segs, const Style& style,
                 std::optional<theme::Rgba> edited, float wrap_width) {
    Laid laid;
    laid.emoji_px = emoji_side(style.size);
    const auto job = job_for(segs, style, edited, wrap_width, square_advance(metrics, style.size), &laid.spans);
    laid.galley = std::make_shared<const theme::Galley>(theme::layout(job, metrics));
    return laid;
}

Laid layout_with(const std::vector<Seg>& segs, const Style& style, std::optional<theme::Rgba> edited,
                 float wrap_width) {
    Laid laid;
    laid.emoji_px = emoji_side(style.size);
    const auto job =
        job_for(segs, style, edited, wrap_width, square_advance(theme::font_metrics(), style.size), &laid.spans);
    // The galley comes from the shared layout cache, while the spans are rebuilt on each call.
    laid.galley = theme::layout_cached(job);
    return laid;
}

// Gives one rectangle per row the range touches, moved by origin; an empty range gives none.
std::vector<theme::Rect> Laid::rects(const theme::Galley& g, std::size_t begin, std::size_t end, ImVec2 origin) {
    std::vector<theme::Rect> out;
    for (std::size_t a = begin; a < end; ++a) {
        const theme::Rect c = g.cursor_rect(a), next = g.cursor_rect(a + 1);
        // A character ends where its own advance ends, not where the next
        // section's leading space does: pills keep their air on both sides
        // and two mentions in a row never overlap.
        const theme::Glyph* gl = glyph_of(g, a);
        const float own = gl ? gl->x + gl->advance : next.x0;
        // In a row that reads right to left in part, the next character may
        // stand anywhere: a character covers its own advance.
        const bool moved = gl && gl->level > 0;
        const float left = moved ? gl->x : c.x0;
        // Three cases: a character in right-to-left text ends at its own advance; the last one
        // before a row change reaches the galley's right edge; any other ends at its advance or
        // the next character, whichever comes first. With an advance ending at 40 and the next
        // character at 43 after a pill's air, the edge is 40.
        const float right = moved ? own : std::abs(next.y0 - c.y0) > 0.5f ? g.width : std::min(own, next.x0);
        const theme::Rect r{left + origin.x, c.y0 + origin.y, right + origin.x, c.y1 + origin.y};
        // The same top within half a point means the same row, so the rectangle grows to cover
        // both; otherwise a new row begins.
        if (!out.empty() && std::abs(out.back().y0 - r.y0) <= 0.5f) {
            theme::Rect& u = out.back();
            u = {std::min(u.x0, r.x0), std::min(u.y0, r.y0), std::max(u.x1, r.x1), std::max(u.y1, r.y1)};
        } else {
            out.push_back(r);
        }
    }
    return out;
}

// Pass the style the text was laid out with: pills and underlines scale with style.size, while
// pictures use the stored emoji_px. A null draw list still finds hits but draws nothing, and
// without a pointer nothing is hovered.
std::optional<Hit> Laid::paint(Pictures& pictures, ImDrawList* dl, const Style& style, ImVec2 origin,
                               std::optional<ImVec2> pointer) const {
    std::optional<Hit> hit;
    if (!galley) return hit;
    // The glyphs land on whole pixels; pills, underlines and hits follow them.
    origin = {std::floor(origin.x), std::floor(origin.y)};
    const theme::Palette& p = theme::active();
    // Pills first, so the text lies on them.
    for (const Span& s : spans) {
        if (s.seg.kind != Seg::Mention) continue;
        const theme::Rgba fill = s.seg.me ? p.accent_solid : style.mention_bg;
        for (const theme::Rect& r : rects(*galley, s.begin, s.end, origin)) {
            // The pill is a little lower than a line, 19.04 against 20 points at size 14, so a
            // mention wrapped over two rows shows two separate pills.
            const float m = (r.y0 + r.y1) / 2, half = k_pill_half * style.size;
            const theme::Rect pill{r.x0 - k_mention_air, m - half, r.x1 + k_mention_air, m + half};
            if (dl) dl->AddRectFilled({pill.x0, pill.y0}, {pill.x1, pill.y1}, ui::kit::to_draw(fill), 8);
            if (!hit && pointer && inside(pill, *pointer)) hit = Hit{Hit::Mention, s.seg.text};
        }
    }
    if (dl) theme::paint_galley(dl, *galley, origin);
    for (const Span& s : spans) {
        if (s.seg.kind == Seg::Link) {
            const auto rs = rects(*galley, s.begin, s.end, origin);
            // Settled over all rows before any line is drawn, so a wrapped link changes colour as
            // a whole.
            bool hovered = false;
            for (const theme::Rect& r : rs) hovered = hovered || (pointer && inside(r, *pointer));
            const theme::Rgba under =
                !hovered ? style.link : style.link == theme::WHITE ? theme::WHITE : p.accent_line;
            if (dl) {
                for (const theme::Rect& r : rs) {
                    // On a pixel row's centre: Dear ImGui adds the half pixel itself.
                    const float y = std::round((r.y0 + r.y1) / 2 + 0.36f * style.size + 2);
                    dl->AddLine({r.x0 - 0.5f, y}, {r.x1 - 0.5f, y}, ui::kit::to_draw(under), 1);
                }
            }
            // Replaces an earlier mention hit, so a link wins where the two overlap.
            if (hovered) hit = Hit{Hit::Link, s.seg.text};
        } else if (s.seg.kind == Seg::Emoji && dl) {
            for (const theme::Rect& r : rects(*galley, s.begin, s.end, origin)) {
                // Centred on the square's rectangle but sized by emoji_px, so the picture stays
                // square whatever the rectangle's shape.
                const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, h = emoji_px / 2;
                emoji(pictures, dl, {cx - h, cy - h, cx + h, cy + h}, s.seg.key);
            }
        }
    }
    return hit;
}

std::optional<Hit> Laid::paint(Pictures& pictures, ImDrawList* dl, const Style& style, ImVec2 origin) const {
    return paint(pictures, dl, style, origin, ui::kit::pointer_pos());
}

void emoji(Pictures& pictures, ImDrawList* dl, const theme::Rect& rect, std::string_view key) {
    const auto tex = pictures.picture(emoji_path(key));
    // Until a texture is there the place stays blank. The white tint leaves the picture's own
    // colours unchanged.
    if (tex && dl) dl->AddImage(*tex, {rect.x0, rect.y0}, {rect.x1, rect.y1}, {0, 0}, {1, 1}, ui::kit::to_draw(theme::WHITE));
}

// The text must be one emoji sequence as a whole to become a picture; anything else is written
// centred at 0.8 of the rectangle's height.
void emoji_text(Pictures& pictures, ImDrawList* dl, const theme::Rect& rect, std::string_view text) {
    if (const auto key = emoji_key(text)) {
        emoji(pictures, dl, rect, *key);
        return;
    }
    if (!dl) return;
    theme::paint_text(dl, theme::CENTER_CENTER, clean(text), theme::active().text,
                      {(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2}, 0.8f * rect.height(), 400);
}

std::string shortened(theme::TextMetrics& metrics, std::string_view text, float size, float max_width) {
    const Style style = line_style(theme::WHITE, size);
    // Measured once here, since the width function below runs again for every shorter head tried.
    const float square = square_advance(metrics, size);
    return shortened_by(
        [&](std::string_view t) {
            return theme::layout(job_for(emojified(t), style, std::nullopt, INFINITY, square, nullptr), metrics).width;
        },
        text, max_width);
}

ui::kit::Response line(Pictures& pictures, ui::kit::Id id, std::string_view text, theme::Rgba colour, float size,
                       float max_width) {
    const Style style = line_style(colour, size);
    auto width_of = [&](std::string_view t) {
        // Measures through the same layout that is painted, so emoji count at their picture width
        // and the cut text fits as shown.
        return layout_with(emojified(t), style, std::nullopt, INFINITY).galley->width;
    };
    const std::string shown = shortened_by(width_of, text, max_width);
    const Laid laid = layout_with(emojified(shown), style, std::nullopt, INFINITY);
    const ImRect at = ui::kit::allocate({laid.galley->width, laid.galley->height});
    // The label carries the shortened text, matching what is on screen.
    const ui::kit::Response r = ui::kit::interact(id, at, ui::kit::Sense::Hover, {ui::kit::Role::Label, shown});
    laid.paint(pictures, ImGui::GetWindowDrawList(), style, at.Min);
    return r;
}

}  // namespace tarnwick::rich
