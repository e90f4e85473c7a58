// Internal: the toolkit layer's state, one per Dear ImGui context, created on
// first use and dropped with the context. Only src/kit/*.cpp include it.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/id.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui::kit::detail {

// A stack of open areas that lives for one frame: a frame left unfinished
// (a failed check) leaves nothing for the next.
template <typename T>
std::vector<T>& frame_stack() {
    static thread_local std::vector<T> stack;
    static thread_local int frame = -1;
    if (frame != ImGui::GetFrameCount()) {
        stack.clear();
        frame = ImGui::GetFrameCount();
    }
    return stack;
}


// One remembered value: a type tag and its bytes.
struct Slot {
    const void* type = nullptr;
    alignas(8) unsigned char bytes[64];
};

// A rectangle being carved by panels: what is still free in it.
struct Region {
    ImRect free;
};

// A row being laid out (see layout.hpp).
struct RowState {
    Id id = 0;
    int layout = 0;
    ImRect bounds;      // where the row may place items
    ImVec2 cursor;      // next item's origin (left or right edge, top)
    float spacing = 0;
    float line_height = 0;
    float used_width = 0;  // widest line so far
    float offset = 0;      // centring shift from the last frame
    ImVec2 max{0, 0};      // furthest corner placed
    int items = 0;
};

struct Kit {
    std::unordered_map<Id, Slot> memory;
    std::uint64_t memory_changes = 0;  // kept values changed, added or dropped so far
    // Objects kept under an id (keep.hpp): a type tag and the object.
    std::unordered_map<Id, std::pair<const void*, std::shared_ptr<void>>> kept;
    std::vector<WidgetEntry> log, last_log;
    std::vector<Region> regions;
    std::vector<RowState> rows;

    // Focus by id.
    Id focus = 0;              // the widget holding keyboard focus
    Id focus_request = 0;      // asked for; honoured by the widget when it draws
    int focus_tries = 0;       // frames the widget has tried to take it
    bool focus_seen = false;   // the focused widget drew this frame

    // Mouse wheel routing: the innermost scroll area under the pointer at the
    // end of the last frame takes this frame's wheel.
    Id wheel_target = 0, wheel_next = 0;
    double last_scroll = 0;  // input time of the last wheel movement

    // Controls drawn over others this frame and the last (interact.hpp cover()).
    struct Cover {
        ImRect rect;
        Id id = 0;
        ImGuiID root = 0;  // the top-level window it stands in; 0: in front of all
    };
    std::vector<Cover> covers, last_covers;

    // The widget the last press of the primary button went to (0: none).
    Id press_owner = 0;

    // The top-level window of the last layer that takes the keyboard (a
    // modal, a popup, the profile card) begun this frame and the last one.
    ImGuiID key_layer = 0, last_key_layer = 0;

    // Full-window layer windows begun this frame, brought to the front at its end.
    ImGuiWindow* foreground_layer = nullptr;
};

// The state of the current context (asserts there is one).
Kit& kit();

// Reads and writes a remembered value of a trivially copyable type.
template <class T>
const void* type_tag() {
    static const char tag = 0;
    return &tag;
}

}  // namespace tarnwick::ui::kit::detail
