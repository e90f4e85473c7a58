// Placing items: `allocate` reserves a rectangle in the current layout (the
// window's top-down cursor, or the innermost row), and rows lay items out
// left-to-right, right-to-left, centred or wrapping. Dear ImGui only moves a
// cursor left to right; rows place each item themselves and set the cursor
// there, so Dear ImGui's own widgets can be put into a row too.
//
// Index
//   allocate()               reserve a rectangle of a given size
//   available()              the size left in the current layout
//   space()                  a gap of N points (beyond the item spacing)
//   RowLayout, begin_row()   start a row;  row_item() == allocate() inside it
//   end_row()                finish it and move the enclosing layout on
//   begin_column()           a top-down sub-area of a given width; end_column()
//   return_cursor()          put the cursor back where the layout already went
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include "kit/id.hpp"

namespace tarnwick::ui::kit {

// Reserves `size` in the current layout and returns its screen rectangle.
// Outside a row: at the window's cursor, which then moves down.
ImRect allocate(ImVec2 size);
// The space left: in a row, the row's width left on this line and its
// height; elsewhere Dear ImGui's content region.
ImVec2 available();
// Moves the top-down cursor on by `points` (on top of the item spacing).
void space(float points);
// Puts the window's cursor back at a place the layout has already reached
// (where an item left it, or inside what is laid out) after drawing
// elsewhere. It claims no room: Dear ImGui would otherwise take the next
// End() for an attempt to grow the window by moving the cursor.
void return_cursor(ImVec2 screen_pos);

enum class RowLayout {
    LeftToRight,
    RightToLeft,  // the first item at the right edge, each next one to its left
    Centred,      // items left to right, the whole row centred (width from the last frame)
    Wrapping,     // left to right, continuing on a new line when an item does not fit
};

struct RowOptions {
    float spacing = -1;  // between items; below 0: the style's item spacing
    float height = 0;    // single-line rows: items are centred vertically in this height (0: top-aligned)
    float width = -1;    // below 0: the available width
};

// Starts a row at the cursor; needs end_row() in the same window. Inside
// another row it starts where that row's next item would and becomes that
// item (as wide as `width`, else the space left in it).
void begin_row(Id id, RowLayout layout, const RowOptions& options = {});
// Reserves the next item of the innermost row (same as allocate()).
inline ImRect row_item(ImVec2 size) { return allocate(size); }
// A top-down column `width` wide whose left edge is `left` (screen x), at
// the cursor's height: items inside see that width as the space available.
// end_column() moves the enclosing layout below it and returns its rectangle.
void begin_column(float left, float width);
ImRect end_column();

// Ends the innermost row: the enclosing layout moves on by the row's height;
// returns the rectangle the items cover. A centred row whose width changed
// asks for another frame to centre itself.
ImRect end_row();

}  // namespace tarnwick::ui::kit
