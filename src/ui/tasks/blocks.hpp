// Layout pieces the task views share: a framed block laid out inside its
// margin with its fill painted under it, a wrapped text block, the
// "Delete …?" confirmation strip, and handing a pending focus to its field.
#pragma once
#include <optional>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "tasks/state.hpp"
#include "kit/colour.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::tasks {

namespace kit = ui::kit;

// The field `id` takes the keyboard focus when the task state asks for it.
void take_pending_focus(Tasks& tasks, kit::Id id);

// A wrapped text in an area `width` wide and at least `min_h` high, logged
// as a label; struck through row by row when asked.
void text_block(std::string_view text, kit::Rgba colour, float size, int weight, float width, float min_h,
                bool struck = false);

struct Confirmed {
    bool yes = false;  // "Delete"
    bool no = false;   // "Cancel"
};

// The danger-tinted strip with `question`, "Delete" and "Cancel", across
// the available width; the row wraps when narrow.
Confirmed confirm_strip(kit::Id id, std::string_view question);

// `body` laid out inside `margin` over the available width, then the fill
// (and a border when given) painted under it. Returns the whole frame.
template <class Body>
ImRect framed(std::optional<kit::Rgba> fill, std::optional<kit::Rgba> border, float radius, kit::Margin margin,
              Body body) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Layers only when something goes under the body: a plain frame (every
    // closed task of a long list) costs no draw-list split.
    const bool painted = fill || border;
    ImDrawListSplitter layers;
    if (painted) {
        layers.Split(dl, 2);
        layers.SetCurrentChannel(dl, 1);
    }
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    ImGui::SetCursorScreenPos({top.x + margin.left, top.y + margin.top});
    kit::begin_column(top.x + margin.left, std::max(0.f, width - margin.left - margin.right));
    body();
    const ImRect inner = kit::end_column();
    const ImRect r(top, {top.x + width, inner.Max.y + margin.bottom});
    if (painted) {
        layers.SetCurrentChannel(dl, 0);
        if (fill) kit::fill_rect(dl, r, radius, *fill);
        if (border) kit::stroke_inside(dl, r, radius, 1, *border);
        layers.Merge(dl);
    }
    kit::return_cursor(top);
    kit::allocate(r.GetSize());
    return r;
}

}  // namespace tarnwick::tasks
