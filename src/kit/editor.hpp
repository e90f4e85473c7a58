// The one text editor of every field: a single- or multi-line edit over the
// caller's UTF-8 string, laid out and painted with the theme's text engine.
// It draws no frame of its own (the field around it does), wraps words in
// multi-line mode, grows with its content up to a cap and then scrolls
// inside, shows a hint while empty, keeps to a character limit, masks
// passwords, and can keep the focus on Enter. Its cursor and selection live
// under its widget id and can be set from outside.
//
// Index
//   EnterKey, EditOptions      what Enter does; the look and rules of one edit
//   EditResponse, edit_text()  draw the edit at the layout cursor
//   entered()                  Enter while focused, for keep-focus edits
//   edit_cursor(), set_edit_cursor()   the stored cursor, in characters
//   set_caret_blink()          the caret's blink period (0: steady)
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kit/colour.hpp"
#include "kit/id.hpp"
#include "kit/interact.hpp"

namespace tarnwick::ui::kit {

enum class EnterKey {
    EndsEditing,  // single-line: Enter takes the focus away (the caller sees `submitted`)
    KeepsFocus,   // Enter is the caller's (see entered()); in multi-line edits it is
                  // taken out of the input so it never inserts a line break, and
                  // Shift+Enter inserts one
    NewLine,      // multi-line: Enter inserts a line break
};

struct EditOptions {
    bool multiline = false;
    float width = -1;                // below 0: the available width
    float height = 0;                // single-line: the area's height (0: one row); text is centred in it
    float font_size = 15;
    int weight = 400;
    Rgba colour = k_white;           // callers pass theme::active().text
    std::string_view hint;           // shown while the text is empty
    Rgba hint_colour = rgba(0x9a98b0ff);
    bool password = false;           // shown as bullets; never copied out
    std::size_t max_chars = 0;       // 0: no limit
    int min_rows = 1;                // multi-line: at least this many rows high
    std::optional<float> max_height; // multi-line: grows to this, then scrolls inside
    EnterKey enter = EnterKey::EndsEditing;
    std::optional<ImRect> place;     // use this rectangle instead of allocating one (a field's text area)
    std::optional<ImRect> hit;       // presses here focus the edit (default: its own rectangle)
};

struct EditResponse {
    Response widget;          // the edit's rectangle, hover, id
    bool changed = false;     // the text changed this frame
    bool focused = false;     // holds the keyboard focus after this frame's input
    bool gained_focus = false;
    bool lost_focus = false;
    bool enter = false;       // Enter (without Shift in multi-line) was pressed while it had focus
    bool submitted = false;   // lost the focus by Enter (EndsEditing)
};

// Draws the edit over `text` at the layout cursor. `id` must be the same
// every frame; the text may change from outside between frames.
EditResponse edit_text(Id id, std::string& text, const EditOptions& options);

// True when the edit has the focus and Enter was pressed this frame (pairs
// with EnterKey::KeepsFocus).
bool entered(const EditResponse& response);

// The stored cursor and selection anchor of the edit `id`, in characters
// (Unicode scalar values); nothing before it first drew.
struct EditCursor {
    std::size_t cursor = 0;
    std::size_t anchor = 0;
};
std::optional<EditCursor> edit_cursor(Id id);
// Moves the stored cursor (and selection anchor) of `id`; applied when it
// next draws, clamped to its text.
void set_edit_cursor(Id id, std::size_t cursor, std::optional<std::size_t> anchor = std::nullopt);

// The caret blinks with this period while an edit has focus (a repaint is
// asked for at each change); 0 keeps it steady and asks for nothing.
void set_caret_blink(float period_seconds);

}  // namespace tarnwick::ui::kit
