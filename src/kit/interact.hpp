// Interaction for hand-drawn widgets: a rectangle and an id become a
// Response (hovered, clicked, ...) and an entry of the widget log. The order
// inside a widget follows Dear ImGui's: id, size, allocate (layout.hpp),
// interact, then paint.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "kit/id.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui::kit {

// What a rectangle responds to. Hover senses nothing but the pointer being
// over it (a disabled button, a label); Click adds presses and keyboard
// activation; Drag adds dragging with the primary button.
enum class Sense { Hover, Click, Drag };

struct Response {
    Id id = 0;
    ImRect rect;
    bool enabled = true;
    bool hovered = false;            // the pointer is over it and nothing in front takes the pointer
    bool held = false;               // the primary button went down on it and is still down
    bool clicked = false;            // primary click released on it, or keyboard activation
    bool secondary_clicked = false;  // secondary button pressed on it
    bool double_clicked = false;
    bool dragged = false;            // held and moved
    bool focused = false;            // holds keyboard (navigation) focus
    ImVec2 drag_delta{0, 0};         // this frame's pointer movement while dragged

    // Union of two responses of one control (a switch's track and label).
    Response operator|(const Response& other) const;
};

// What the widget log records about the widget.
struct Describe {
    Describe() = default;
    Describe(Role r, std::string_view l, std::string_view v = {}) : role(r), label(l), value(v) {}
    Role role = Role::Other;
    std::string_view label;
    std::string_view value;
};

// Registers `rect` under `id` in the current window, senses input on it and
// logs it. A disabled widget only senses hover. Call once per frame per id.
Response interact(Id id, const ImRect& rect, Sense sense, const Describe& what = {}, bool enabled = true);

// A control drawn over others (a pill over the message list, a toast): from
// the next frame on, the pointer over `rect` reaches it and not the widgets
// under it, whether drawn earlier in its window or in a window behind. With
// `over_all` it stands in front of every window (painted on the top layer).
// Call every frame the control is drawn.
void cover(Id id, const ImRect& rect, bool over_all = false);
// The pointer stands on a control drawn over the widget `id` being drawn now.
bool covered(Id id);

// This frame's press is the second of a double-click, and the press before
// it went to another widget than `id`: `id` moved (or came) under the
// pointer in between, and the press is not its to take.
bool moved_in_under_press(Id id);

// The pointing-hand cursor while `r` is hovered (enabled widgets).
void hand_cursor_if_hovered(const Response& r);

// Hover text: a tooltip by the pointer once `r` has been hovered for
// `delay` seconds (a repaint is asked for when the delay runs out).
void hover_text(const Response& r, std::string_view text, float delay = 0.5f);

}  // namespace tarnwick::ui::kit
