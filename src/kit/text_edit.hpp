// The editing model behind every text field: a text of Unicode scalar values
// with a cursor, a selection and undo, driven by stb_textedit. Cursor keys
// and deletion step over whole grapheme clusters, so an emoji with its
// modifiers or a letter with its combining marks is never split. Pointer and
// vertical moves read the laid-out text (theme::Galley) the field shows.
// Knows nothing of Dear ImGui, input or painting.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/text_layout.hpp"

namespace tarnwick::ui::kit {

enum class EditKey {
    Left, Right, Up, Down,
    WordLeft, WordRight,
    LineStart, LineEnd, TextStart, TextEnd,
    Backspace, Delete, WordBackspace,
    Undo, Redo,
};

class TextEdit {
public:
    explicit TextEdit(bool multiline);
    ~TextEdit();
    TextEdit(TextEdit&&) noexcept;
    TextEdit& operator=(TextEdit&&) noexcept;

    const std::u32string& text() const;
    // Replaces the text (a change from outside): the cursor and selection
    // are kept where they still fit, the undo history is dropped.
    void set_text(std::u32string text);
    // The laid-out form of the text as shown (same character count: a
    // masked text lays out one bullet per character). Null: one row per line.
    void set_layout(std::shared_ptr<const theme::Galley> galley);
    // At most this many characters (0: no limit); typing and pasting stop there.
    void set_limit(std::size_t max_chars);

    // A key; `shift` extends the selection for moves. True when the text changed.
    bool key(EditKey key, bool shift = false);
    // Typed or pasted characters over the selection. Control characters are
    // dropped, line breaks become spaces in a single-line edit, and what
    // exceeds the limit is cut at a cluster boundary. True when the text changed.
    bool insert(std::u32string_view chars);
    // Pointer in the layout's coordinates: a press (optionally extending the
    // selection), a drag of the press, a double press selecting a word.
    void click(float x, float y, bool extend = false);
    void drag(float x, float y);
    void select_word_at(float x, float y);
    void select_all();
    // Deletes the selection; true when there was one.
    bool cut();

    std::size_t cursor() const;
    // The other end of the selection (== cursor() without one).
    std::size_t anchor() const;
    bool has_selection() const { return cursor() != anchor(); }
    std::u32string selected() const;
    // Sets cursor and anchor from outside (clamped; snapped to clusters).
    void set_cursor(std::size_t cursor, std::optional<std::size_t> anchor = std::nullopt);

    struct Impl;  // the stb state and the text, in the source

private:
    std::unique_ptr<Impl> impl_;
};

// Grapheme cluster boundaries of `text` (0 and size() included), in characters.
std::vector<std::size_t> cluster_boundaries(std::u32string_view text);

// The byte offset in UTF-8 of character index `chars` in `utf8`.
std::size_t byte_offset(std::string_view utf8, std::size_t chars);

}  // namespace tarnwick::ui::kit
