// stb_textedit is compiled here with our own string type, in this file only:
// Dear ImGui's copy (in imgui_widgets.cpp) works on its own state, so this
// file must never include imgui_internal.h, which declares that one.
#include "kit/text_edit.hpp"

#include "base/utf8.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarnwick::ui::kit {
namespace stb {

using Str = TextEdit::Impl;

// Declared ahead of the stb header, whose implementation calls them through the macros below.
int length(const Str* s);
char32_t char_at(const Str* s, int i);
float width_of(Str* s, int line_start, int i);
bool insert_chars(Str* s, int pos, const char32_t* chars, int n);
void delete_chars(Str* s, int pos, int n);

}  // namespace stb

}  // namespace tarnwick::ui::kit

#define IMSTB_TEXTEDIT_STRING tarnwick::ui::kit::TextEdit::Impl
#define IMSTB_TEXTEDIT_CHARTYPE char32_t
#define IMSTB_TEXTEDIT_memmove memmove
#define IMSTB_TEXTEDIT_UNDOSTATECOUNT 99
#define IMSTB_TEXTEDIT_UNDOCHARCOUNT 999
#define STB_TEXTEDIT_STRINGLEN(obj) tarnwick::ui::kit::stb::length(obj)
#define STB_TEXTEDIT_GETCHAR(obj, i) tarnwick::ui::kit::stb::char_at(obj, i)
#define STB_TEXTEDIT_GETWIDTH(obj, line, i) tarnwick::ui::kit::stb::width_of(obj, line, i)
#define STB_TEXTEDIT_LAYOUTROW(row, obj, start) layout_row(row, obj, start)
// Commands start at 0x200000, above the last code point 0x10FFFF, so a value is either a character
// or a command, never both.
#define STB_TEXTEDIT_KEYTOTEXT(k) ((k) >= 0x200000 ? 0 : (k))
#define STB_TEXTEDIT_NEWLINE U'\n'
#define STB_TEXTEDIT_DELETECHARS(obj, pos, n) tarnwick::ui::kit::stb::delete_chars(obj, pos, n)
#define STB_TEXTEDIT_INSERTCHARS(obj, pos, s, n) tarnwick::ui::kit::stb::insert_chars(obj, pos, s, n)
// stb's word moves and select_word_at() share this test, so both see the same separators between
// words.
#define STB_TEXTEDIT_IS_SPACE(c) ((c) == U' ' || (c) == U'\t' || (c) == U'\n' || (c) == 0x3000)
#define STB_TEXTEDIT_K_LEFT 0x200000
#define STB_TEXTEDIT_K_RIGHT 0x200001
#define STB_TEXTEDIT_K_UP 0x200002
#define STB_TEXTEDIT_K_DOWN 0x200003
#define STB_TEXTEDIT_K_LINESTART 0x200004
#define STB_TEXTEDIT_K_LINEEND 0x200005
#define STB_TEXTEDIT_K_TEXTSTART 0x200006
#define STB_TEXTEDIT_K_TEXTEND 0x200007
#define STB_TEXTEDIT_K_DELETE 0x200008
#define STB_TEXTEDIT_K_BACKSPACE 0x200009
#define STB_TEXTEDIT_K_UNDO 0x20000A
#define STB_TEXTEDIT_K_REDO 0x20000B
#define STB_TEXTEDIT_K_WORDLEFT 0x20000C
#define STB_TEXTEDIT_K_WORDRIGHT 0x20000D
#define STB_TEXTEDIT_K_PGUP 0x20000E
#define STB_TEXTEDIT_K_PGDOWN 0x20000F
// A bit of its own above all the commands, so it can be combined with each of them.
#define STB_TEXTEDIT_K_SHIFT 0x400000

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
// The header's types first, then the row query they need, then the code.
namespace tarnwick::ui::kit::stb {
#include "imstb_textedit.h"
void layout_row(StbTexteditRow* row, Str* s, int start);
#define IMSTB_TEXTEDIT_IMPLEMENTATION
#include "imstb_textedit.h"
}  // namespace tarnwick::ui::kit::stb
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tarnwick::ui::kit {

// stb receives this object as its string and reaches the text through the functions in namespace
// stb. Its state holds plain indices into `text`, and so do the galley's rows, so the three have
// to describe the same text. Code that changes `text` must also clear clusters_valid.
struct TextEdit::Impl {
    std::u32string text;
    std::shared_ptr<const theme::Galley> galley;
    std::size_t limit = 0;
    stb::STB_TexteditState state{};
    // Cluster boundaries of `text`, worked out when first needed after a change.
    std::vector<std::size_t> clusters;
    bool clusters_valid = false;

    // The reference shows the new boundaries after the next recomputation, so iterators into it
    // must not be kept across a text change.
    const std::vector<std::size_t>& boundaries() {
        if (!clusters_valid) {
            clusters = cluster_boundaries(text);
            clusters_valid = true;
        }
        return clusters;
    }
    // lower_bound finds the first boundary not before i, so the one in front of it is strictly
    // before i. With boundaries 0, 2, 3: 3 gives 2, 2 gives 0, and 0 stays 0.
    std::size_t prev_boundary(std::size_t i) {
        const auto& b = boundaries();
        auto it = std::lower_bound(b.begin(), b.end(), i);
        return it == b.begin() ? 0 : *std::prev(it);
    }
    // The first boundary strictly after i, or the end of the text: with 0, 2, 3, both 0 and 1 give
    // 2.
    std::size_t next_boundary(std::size_t i) {
        const auto& b = boundaries();
        auto it = std::upper_bound(b.begin(), b.end(), i);
        return it == b.end() ? text.size() : *it;
    }
    // The boundary at or before i.
    std::size_t snap(std::size_t i) {
        // upper_bound steps past a boundary equal to i, so such an i is returned unchanged: with
        // 0, 2, 3, 2 stays 2 and 1 becomes 0.
        const auto& b = boundaries();
        auto it = std::upper_bound(b.begin(), b.end(), i);
        return it == b.begin() ? 0 : *std::prev(it);
    }
    // Only an exact row start matches. stb finds each next start by adding up num_chars, so the
    // rows' char_count values must lead from one first_char to the next; otherwise the callers
    // fall back to zero widths or the plain line.
    const theme::Row* row_of(std::size_t first) const {
        if (!galley) return nullptr;
        for (const theme::Row& r : galley->rows)
            if (r.first_char == first) return &r;
        return nullptr;
    }
};

namespace stb {

int length(const Str* s) { return static_cast<int>(s->text.size()); }
// Outside the text the answer is 0, so stb may ask one past the end.
char32_t char_at(const Str* s, int i) { return i >= 0 && i < length(s) ? s->text[static_cast<std::size_t>(i)] : 0; }

// `i` counts from the row's start, and glyph i is taken to stand for character i. An index without
// a glyph has no width.
float width_of(Str* s, int line_start, int i) {
    const theme::Row* r = s->row_of(static_cast<std::size_t>(line_start));
    if (!r || i < 0 || static_cast<std::size_t>(i) >= r->glyphs.size()) return 0.f;
    return r->glyphs[static_cast<std::size_t>(i)].advance;
}

// stb changes the text only through this function and delete_chars(), and both drop the cached
// boundaries. The limit is applied in insert() and not here, so undo and redo put text back whole.
bool insert_chars(Str* s, int pos, const char32_t* chars, int n) {
    s->text.insert(static_cast<std::size_t>(pos), chars, static_cast<std::size_t>(n));
    s->clusters_valid = false;
    return true;
}

void delete_chars(Str* s, int pos, int n) {
    s->text.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(n));
    s->clusters_valid = false;
}

void layout_row(StbTexteditRow* row, Str* s, int start) {
    const std::size_t first = static_cast<std::size_t>(start);
    if (const theme::Row* r = s->row_of(first)) {
        row->x0 = r->left;
        row->x1 = r->left + r->width;
        row->baseline_y_delta = r->height;
        row->ymin = 0;
        row->ymax = r->height;
        row->num_chars = static_cast<int>(r->char_count);
        return;
    }
    // Without a layout: the rest of the logical line, zero width.
    std::size_t end = first;
    while (end < s->text.size() && s->text[end] != U'\n') ++end;
    // The newline belongs to the row it ends, so the next row starts behind it: in "ab", newline,
    // "cd" the row at 0 has 3 characters and the next begins at 3.
    if (end < s->text.size()) ++end;
    row->x0 = row->x1 = 0;
    row->baseline_y_delta = 1;
    row->ymin = 0;
    row->ymax = 1;
    row->num_chars = static_cast<int>(end - first);
}

}  // namespace stb

std::vector<std::size_t> cluster_boundaries(std::u32string_view text) {
    std::vector<std::size_t> out;
    out.push_back(0);
    // An empty text has one boundary, 0, which is its start and its end.
    if (text.empty()) return out;
    // ICU works in UTF-16: map its offsets back to characters.
    icu::UnicodeString u;
    // For each UTF-16 unit, the index of the character it belongs to, then the text's size. For
    // "a", U+1F600, "b" this is 0, 1, 1, 2, 3, so a break at unit 3 maps to character 2.
    std::vector<std::size_t> char_at_unit;
    char_at_unit.reserve(text.size() * 2 + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Values beyond Unicode are replaced by U+FFFD, which takes exactly one unit. Otherwise
        // the string and the map would run out of step.
        const char32_t c = text[i] > 0x10FFFF ? 0xFFFD : text[i];
        u.append(static_cast<UChar32>(c));
        char_at_unit.push_back(i);
        if (c > 0xFFFF) char_at_unit.push_back(i);
    }
    char_at_unit.push_back(text.size());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator each character counts as a cluster of its own, so editing still
    // works, one character at a time.
    if (U_FAILURE(status) || !it) {
        for (std::size_t i = 1; i <= text.size(); ++i) out.push_back(i);
        return out;
    }
    it->setText(u);
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
        if (p > 0) out.push_back(char_at_unit[static_cast<std::size_t>(p)]);
    if (out.back() != text.size()) out.push_back(text.size());
    return out;
}

// Adds up the decoded lengths and stops at the end of the text, so a count that is too large does
// not run past it. In "éa" with a two-byte é, 1 character gives offset 2.
std::size_t byte_offset(std::string_view text, std::size_t chars) {
    std::size_t i = 0;
    for (; i < text.size() && chars > 0; --chars) i += utf8::decode_at(text, i).len;
    return i;
}

TextEdit::TextEdit(bool multiline) : impl_(std::make_unique<Impl>()) {
    // stb keeps the single-line flag in its state, where key(), insert() and set_text() read it
    // back.
    stb::stb_textedit_initialize_state(&impl_->state, multiline ? 0 : 1);
}
TextEdit::~TextEdit() = default;
TextEdit::TextEdit(TextEdit&&) noexcept = default;
TextEdit& TextEdit::operator=(TextEdit&&) noexcept = default;

const std::u32string& TextEdit::text() const { return impl_->text; }

// The layout is left alone, so set_layout() should follow with the new text's galley before
// pointer or vertical moves are used.
void TextEdit::set_text(std::u32string text) {
    Impl& m = *impl_;
    // Read before the state is initialised, which sets both to 0. set_cursor() then fits them to
    // the new text: a cursor at 5 in a text of 3 characters ends at 3.
    const std::size_t c = cursor(), a = anchor();
    m.text = std::move(text);
    m.clusters_valid = false;
    // The undo records point into the old text: start a fresh history.
    stb::stb_textedit_initialize_state(&m.state, m.state.single_line);
    set_cursor(c, a == c ? std::nullopt : std::optional<std::size_t>(a));
}

void TextEdit::set_layout(std::shared_ptr<const theme::Galley> galley) { impl_->galley = std::move(galley); }

// A text already longer is not shortened; the limit is read only when characters are inserted.
void TextEdit::set_limit(std::size_t max_chars) { impl_->limit = max_chars; }

std::size_t TextEdit::cursor() const { return static_cast<std::size_t>(impl_->state.cursor); }

std::size_t TextEdit::anchor() const {
    const auto& s = impl_->state;
    // Equal ends mean no selection, even where stb has left them away from the cursor.
    if (s.select_start == s.select_end) return cursor();
    // stb keeps the moving end in select_end and the cursor on it.
    return static_cast<std::size_t>(s.select_end == s.cursor ? s.select_start : s.select_end);
}

std::u32string TextEdit::selected() const {
    const std::size_t a = std::min(cursor(), anchor()), b = std::max(cursor(), anchor());
    return impl_->text.substr(a, b - a);
}

void TextEdit::set_cursor(std::size_t cursor, std::optional<std::size_t> anchor) {
    Impl& m = *impl_;
    const std::size_t c = m.snap(std::min(cursor, m.text.size()));
    const std::size_t a = anchor ? m.snap(std::min(*anchor, m.text.size())) : c;
    m.state.cursor = static_cast<int>(c);
    m.state.select_start = static_cast<int>(a);
    // The moving end always equals the cursor here, which is how anchor() tells the two ends
    // apart.
    m.state.select_end = static_cast<int>(c);
    // Any placement forgets the column that vertical moves aim for, so the next Up or Down starts
    // from the new position.
    m.state.has_preferred_x = 0;
}

void TextEdit::select_all() { set_cursor(impl_->text.size(), 0); }

// Deleting through stb, not directly on the text, puts the removal in the undo history. Without a
// selection the length stays the same and the result is false.
bool TextEdit::cut() {
    const std::size_t before = impl_->text.size();
    stb::stb_textedit_cut(impl_.get(), &impl_->state);
    return impl_->text.size() != before;
}

namespace {

// Moves the cursor to `to`, extending the selection with shift.
void move_to(TextEdit& e, std::size_t to, bool shift) {
    e.set_cursor(to, shift ? std::optional<std::size_t>(e.anchor()) : std::nullopt);
}

}  // namespace

// Left, Right, Backspace and Delete use the cluster boundaries kept here, and Up and Down use the
// galley. The word, line and text moves, undo and redo are left to stb.
bool TextEdit::key(EditKey key, bool shift) {
    Impl& m = *impl_;
    // A full copy, so that the result is right for each key, including an undo with nothing to
    // undo.
    const std::u32string before_text = m.text;
    const int sh = shift ? STB_TEXTEDIT_K_SHIFT : 0;
    const std::size_t c = cursor();
    auto vertical = [&](int dir) {
        if (!m.galley || m.galley->rows.empty()) return;
        const theme::Rect at = m.galley->cursor_rect(c);
        // The column of the first vertical move is kept for the following ones, so crossing a
        // short row does not pull the cursor to the left for good.
        const float x = m.state.has_preferred_x ? m.state.preferred_x : at.x0;
        // One point beyond the cursor's row falls in its neighbour: for a row from 20 to 40, Up
        // aims at 19 and Down at 41.
        const float y = dir < 0 ? at.y0 - 1.f : at.y1 + 1.f;
        std::size_t to;
        // Above the layout means the start of the text, below it the end. If the last row ends
        // with a newline, a target less than one row height below the cursor's row still goes to
        // cursor_at(): with height 40 and a cursor from 20 to 40, y is 41, under 60.
        if (y < 0) to = 0;
        else if (y >= m.galley->height && !(m.galley->rows.back().ends_with_newline && y < at.y1 + at.height()))
            to = m.text.size();
        else to = m.galley->cursor_at(x, y);
        move_to(*this, to, shift);
        // Set after the move, because set_cursor() has just cleared the flag.
        m.state.has_preferred_x = 1;
        m.state.preferred_x = x;
    };
    switch (key) {
        case EditKey::Left:
            // A plain arrow key on a selection only closes it, at the side of the arrow: with 2 to
            // 5 selected, Left goes to 2 and Right to 5.
            if (has_selection() && !shift) move_to(*this, std::min(c, anchor()), false);
            else move_to(*this, m.prev_boundary(c), shift);
            break;
        case EditKey::Right:
            if (has_selection() && !shift) move_to(*this, std::max(c, anchor()), false);
            else move_to(*this, m.next_boundary(c), shift);
            break;
        case EditKey::Up:
            // A single line has no row above or below, so Up goes to its start and Down to its
            // end.
            if (m.state.single_line) move_to(*this, 0, shift);
            else vertical(-1);
            break;
        case EditKey::Down:
            if (m.state.single_line) move_to(*this, m.text.size(), shift);
            else vertical(+1);
            break;
        case EditKey::Backspace:
            if (has_selection()) cut();
            else if (c > 0) {
                // The cluster before the cursor is selected and then cut, so a letter leaves
                // together with its combining marks and comes back with one undo.
                set_cursor(c, m.prev_boundary(c));
                cut();
            }
            break;
        case EditKey::Delete:
            if (has_selection()) cut();
            else if (c < m.text.size()) {
                set_cursor(c, m.next_boundary(c));
                cut();
            }
            break;
        case EditKey::WordBackspace:
            // The shifted word move makes the selection that cut() removes. At the start of the
            // text it stays empty and nothing is deleted.
            if (!has_selection()) stb::stb_textedit_key(&m, &m.state, STB_TEXTEDIT_K_WORDLEFT | STB_TEXTEDIT_K_SHIFT);
            cut();
            break;
        case EditKey::WordLeft: stb::stb_textedit_key(&m, &m.state, STB_TEXTEDIT_K_WORDLEFT | sh); break;
        case EditKey::WordRight: stb::stb_textedit_key(&m, &m.state, STB_TEXTEDIT_K_WORDRIGHT | sh); break;
        case EditKey::LineStart: stb::stb_textedit_key(&m, &m.state, STB_TEXTEDIT_K_LINESTART | sh); break;
        case EditKey::LineEnd: stb::stb_textedit_key(&m, &m.state, STB_TEXTEDIT_K_LINEEND | sh); break;
        case EditKey::TextStart: stb::stb_textedit_key(&m, &m.state, STB_TEXTEDIT_K_TEXTSTART | sh); break;
        case EditKey::TextEnd:
            stb::stb_textedit_key(&m, &m.state, STB_TEXTEDIT_K_TEXTEND | sh);
            if (!shift) set_cursor(m.text.size());  // stb leaves a stale selection start here
            break;
        case EditKey::Undo: stb::stb_textedit_key(&m, &m.state, STB_TEXTEDIT_K_UNDO); break;
        case EditKey::Redo: stb::stb_textedit_key(&m, &m.state, STB_TEXTEDIT_K_REDO); break;
    }
    // A deletion or an undo may have shortened the text, so the cursor and both selection ends are
    // brought back inside it.
    stb::stb_textedit_clamp(&m, &m.state);
    return m.text != before_text;
}

bool TextEdit::insert(std::u32string_view chars) {
    Impl& m = *impl_;
    const bool single = m.state.single_line != 0;
    std::u32string clean;
    clean.reserve(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t ch = chars[i];
        if (ch == U'\r') {
            // Of a CR LF pair only the LF is kept, and a lone CR becomes an LF, so each line break
            // counts once.
            if (i + 1 < chars.size() && chars[i + 1] == U'\n') continue;
            ch = U'\n';
        }
        if (ch == U'\t') ch = U' ';
        if (ch == U'\n' && single) ch = U' ';
        // Tested after the replacements above; earlier, it would drop tabs and carriage returns
        // instead of converting them. Surrogates are dropped because they are not scalar values.
        if ((ch < 0x20 && ch != U'\n') || ch == 0x7F || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) continue;
        clean.push_back(ch);
    }
    if (m.limit > 0) {
        // The selection is about to be replaced, so it does not count: with limit 10, 9 characters
        // and 4 of them selected, 5 are kept and there is room for 5.
        const std::size_t sel = selected().size();
        const std::size_t kept = m.text.size() - sel;
        // A text already over the limit gives 0 here, where the unsigned subtraction would wrap to
        // a huge number.
        const std::size_t room = m.limit > kept ? m.limit - kept : 0;
        if (clean.size() > room) {
            // Cut at a cluster boundary of the inserted text: no half emoji.
            const auto b = cluster_boundaries(clean);
            // The last boundary not beyond the room: with boundaries 0, 1, 3 and room for 2, one
            // character is kept.
            auto it = std::upper_bound(b.begin(), b.end(), room);
            clean.resize(it == b.begin() ? 0 : *std::prev(it));
        }
    }
    // Leaving before stb is called keeps the selection: pasting nothing but dropped characters
    // must not delete it.
    if (clean.empty()) return false;
    stb::stb_textedit_paste_internal(&m, &m.state, clean.data(), static_cast<int>(clean.size()));
    return true;
}

// Without a layout there is no place to look up, so a press goes to the end of the text.
void TextEdit::click(float x, float y, bool extend) {
    Impl& m = *impl_;
    if (extend) {
        const std::size_t a = anchor();
        const std::size_t to = m.galley ? m.galley->cursor_at(x, y) : m.text.size();
        set_cursor(to, a);
        return;
    }
    const std::size_t to = m.galley ? m.galley->cursor_at(x, y) : m.text.size();
    set_cursor(to);
}

void TextEdit::drag(float x, float y) {
    Impl& m = *impl_;
    const std::size_t to = m.galley ? m.galley->cursor_at(x, y) : m.text.size();
    // The anchor stays where click() put it, so a press has to come before its drags.
    set_cursor(to, anchor());
}

void TextEdit::select_word_at(float x, float y) {
    Impl& m = *impl_;
    // Without a layout the search starts at 0 and so picks the first word.
    const std::size_t at = m.galley ? m.galley->cursor_at(x, y) : 0;
    auto space = [&](std::size_t i) { return STB_TEXTEDIT_IS_SPACE(m.text[i]); };
    // Both ends grow outwards until they meet a space. In "ab cd", positions 0 to 2 all select
    // "ab"; between two spaces nothing is selected.
    std::size_t a = at, b = at;
    while (a > 0 && !space(a - 1)) --a;
    while (b < m.text.size() && !space(b)) ++b;
    set_cursor(b, a);
}

}  // namespace tarnwick::ui::kit
