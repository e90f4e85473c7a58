// Modal windows and anchored popups. Both are floating areas (panels.hpp)
// whose open state belongs to the caller: they report when they should close
// and the caller clears its flag.
//
// Index
//   ModalOptions, begin_modal() / end_modal()   a framed window over a backdrop
//   close_modal()                                a button inside closes the modal it sits in
//   begin_popup() / end_popup()                  a framed area placed against an anchor
//   close_popup()                                a menu entry closes the popup it sits in
//   place_popup()                                where a popup of a size fits next to its anchor
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <vector>

#include "kit/colour.hpp"
#include "kit/id.hpp"
#include "kit/panels.hpp"

namespace tarnwick::ui::kit {

struct ModalOptions {
    float width = 420;                 // outer width; the height is the content's plus the margin
    std::optional<ImVec2> pos;         // top-left corner; nothing: centred in the window
    Rgba backdrop = rgba(0x00000080);  // painted over everything behind the modal
    Frame frame;
    bool close_on_backdrop = true;     // a press on the backdrop asks to close
    bool close_on_escape = true;       // Escape (unless a widget inside took it) asks to close
};

// Draws the backdrop (which takes the pointer from everything behind it)
// and begins the modal's area. Pair with end_modal().
void begin_modal(Id id, const ModalOptions& options);

struct ModalResult {
    ImRect rect;          // the modal's outer rectangle
    bool close = false;   // close_modal(), Escape or a press on the backdrop this frame
};
// Of several modals in a frame the one begun last stands in front; only it
// answers Escape and a press on its backdrop.
ModalResult end_modal();
// Inside a modal: it reports close at its end (a Cancel or close button).
void close_modal();

// Where a popup of `size` goes against `anchor`: below it with `gap`; with
// no room below, beside it (left, else right) ending level with its bottom;
// else above it. Kept `margin` inside the window.
ImVec2 place_popup(const ImRect& anchor, ImVec2 size, float gap = 6, float margin = 6);

// Begins a popup's area at `pos` (see place_popup). Pair with end_popup().
void begin_popup(Id id, ImVec2 pos, const Frame& frame = {});

// Inside a popup: it reports close at its end (a chosen menu entry).
void close_popup();

struct PopupResult {
    ImRect rect;
    bool close = false;  // a press outside the popup and outside `anchor`, Escape, or close_popup()
};
// Ends the popup. A press on the anchor never closes it: the anchor's own
// toggle decides.
PopupResult end_popup(const ImRect& anchor);

// A floating layer over the screen (a popup menu, a profile card) and the
// control that opened it. Popups note themselves; other floating cards call
// note_floating() once drawn. Nothing outside an open layer answers hover
// with a toolbar or a tooltip, and the opener shows no tooltip over it.
struct FloatingLayer {
    ImRect rect, opener;
};
void note_floating(const ImRect& rect, const ImRect& opener);
// The layers noted in the last frame and so far in this one.
std::vector<FloatingLayer> floating_layers();
bool floating_open();

}  // namespace tarnwick::ui::kit
