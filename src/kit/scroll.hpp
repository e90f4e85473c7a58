// Vertical scroll areas: a child window whose offset this layer drives, with
// stick-to-end, a one-frame initial offset, scrolling a rectangle into view
// with an alignment, animated scrolling, keeping what is shown still when
// content is put above it, and an overlay bar painted over the
// content (it takes no layout width). The mouse wheel goes to the innermost
// area under the pointer.
//
// Index
//   ScrollOptions, begin_scroll()     start an area (its state lives under its id)
//   scroll_to_rect(), scroll_to()     requests for the innermost open area
//   ScrollOutput, end_scroll()        finish it: offset, content size, visible rectangle
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>

#include "kit/colour.hpp"
#include "kit/id.hpp"
#include "kit/input.hpp"

namespace tarnwick::ui::kit {

struct ScrollOptions {
    bool stick_to_end = false;         // stays at the end while it was there in the last frame
    std::optional<float> offset;       // start this frame at this offset (one frame)
    // The content moved down this far under the view since the last frame
    // (rows put above what is shown): the offset, a pending move and an
    // animation move with it, so what is shown stays still; an area held
    // at its end stays there.
    float shift = 0;
    // This frame's content height, when the caller knows it before laying
    // out: the area takes it at once and the wheel is bounded by it.
    std::optional<float> content;
    std::optional<float> max_height;   // at most this high; else the available height
    bool shrink = false;               // as high as the content (up to the height above)
    float animation_seconds = 0.25f;   // duration of animated scrolling
    std::optional<Rgba> bar;           // overlay bar handle; nothing: the palette's faint text
};

// Begins the area under `id` at the cursor, as wide as the available width.
void begin_scroll(Id id, const ScrollOptions& options = {});

enum class Align { Start, Centre, End, Nearest };

// Whether a scroll area is open (drawing inside one).
bool inside_scroll_area();

// Inside the innermost open area: scroll so `rect` (screen coordinates of
// this frame) lies at `align` of the visible part, animated or at once. The
// move is applied from the next frame on (a repaint is requested).
void scroll_to_rect(const ImRect& rect, Align align = Align::Centre, bool animate = true);
// Inside the innermost open area: go to `offset` (clamped at the next frame).
void scroll_to(float offset, bool animate = true);

struct ScrollOutput {
    float offset = 0;          // vertical offset this frame
    ImVec2 content_size;       // the content laid out this frame
    ImRect visible;            // the visible part, in screen coordinates
    bool user_scrolled = false;  // wheel or bar moved it this frame
    bool at_end = false;       // within 1 point of the end
};
ScrollOutput end_scroll();

}  // namespace tarnwick::ui::kit
