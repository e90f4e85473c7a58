#include "kit/interact.hpp"

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"

#include <algorithm>
#include <string>

#include "kit/context.hpp"
#include "kit/focus.hpp"
#include "kit/memory.hpp"
#include "kit/overlay.hpp"
#include "base/repaint.hpp"

#include <chrono>

namespace tarnwick::ui::kit {

Response Response::operator|(const Response& o) const {
    Response r = *this;
    r.rect.Add(o.rect);
    r.hovered |= o.hovered;
    r.held |= o.held;
    r.clicked |= o.clicked;
    r.secondary_clicked |= o.secondary_clicked;
    r.double_clicked |= o.double_clicked;
    r.dragged |= o.dragged;
    r.focused |= o.focused;
    if (o.dragged) r.drag_delta = o.drag_delta;
    return r;
}

void cover(Id id, const ImRect& rect, bool over_all) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    detail::kit().covers.push_back({rect, id, over_all || !w ? 0 : w->RootWindow->ID});
}

bool covered(Id id) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* here = g.CurrentWindow ? g.CurrentWindow->RootWindow : nullptr;
    const ImVec2 p = g.IO.MousePos;
    if (!here || !ImGui::IsMousePosValid(&p)) return false;
    for (const auto& c : detail::kit().last_covers) {
        if (c.id == id || !c.rect.Contains(p)) continue;
        if (c.root == 0 || c.root == here->ID) return true;
        // Another window: it covers this one when it stands in front of it.
        ImGuiWindow* over = ImGui::FindWindowByID(c.root);
        if (over && (over->Active || over->WasActive) && ImGui::FindWindowDisplayIndex(over) > ImGui::FindWindowDisplayIndex(here))
            return true;
    }
    return false;
}

bool moved_in_under_press(Id id) {
    const ImGuiIO& io = ImGui::GetIO();
    return io.MouseClicked[0] && io.MouseClickedCount[0] >= 2 && detail::kit().press_owner != id;
}

Response interact(Id id, const ImRect& rect, Sense sense, const Describe& what, bool enabled) {
    ImGuiContext& g = *GImGui;
    Response r;
    r.id = id;
    r.rect = rect;
    r.enabled = enabled;
    const bool visible = ImGui::ItemAdd(rect, id, nullptr, sense == Sense::Hover || !enabled ? ImGuiItemFlags_NoNav : 0);
    // Under a control drawn over it the widget senses nothing (unless a
    // press on it is still held); nor does it take the second press of a
    // double-click whose first went to what stood there before it.
    const bool senses = visible && (g.ActiveId == id || (!covered(id) && !moved_in_under_press(id)));
    if (senses) {
        if (sense == Sense::Hover || !enabled) {
            // Not claiming the hovered id: widgets drawn over this one (the
            // buttons on a hover-sensing row) stay hoverable.
            r.hovered = ImGui::IsItemHovered();
        } else {
            bool hovered = false, held = false;
            ImGuiButtonFlags flags = ImGuiButtonFlags_MouseButtonLeft;
            r.clicked = ImGui::ButtonBehavior(rect, id, &hovered, &held, flags);
            r.hovered = hovered;
            r.held = held;
            if (held && sense == Sense::Drag && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
                r.dragged = true;
                r.drag_delta = g.IO.MouseDelta;
            }
            r.secondary_clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
            r.double_clicked = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            r.focused = has_focus(id) || (g.NavId == id && !g.NavDisableHighlight);
        }
    }
    WidgetEntry e;
    e.id = id;
    e.role = what.role;
    e.label = std::string(what.label);
    e.rect = rect;
    e.enabled = enabled;
    e.focused = r.focused;
    e.value = std::string(what.value);
    log_widget(std::move(e));
    return r;
}

namespace {

// While a menu or card floats over the screen only what is on it explains
// itself: a tooltip from beneath, or from the menu's own button, would stand
// over the menu.
bool under_a_floating_layer(const ImRect& widget) {
    if (!floating_open()) return false;
    for (const FloatingLayer& l : floating_layers())
        if (l.rect.Contains(widget) && !l.opener.Overlaps(widget)) return false;
    return true;
}

}  // namespace

void hover_text(const Response& r, std::string_view text, float delay) {
    const Id key = id_of(r.id, "hover-since");
    if (!r.hovered || text.empty() || under_a_floating_layer(r.rect)) {
        forget(key);
        return;
    }
    const double now = ImGui::GetTime();
    auto since = recall<double>(key);
    if (!since) {
        remember(key, now);
        since = now;
    }
    const double left = *since + delay - now;
    if (left > 0) {
        repaint::after(std::chrono::duration_cast<repaint::Clock::duration>(std::chrono::duration<double>(left)));
        return;
    }
    ImGui::BeginTooltip();
    // Through the interface's own text, so a name in any script or with an
    // emoji shows as it does elsewhere.
    const auto g = theme::layout_cached(theme::job(text, theme::active().text, ImGui::GetFontSize(), 400));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({g->width, g->height});
    theme::paint_galley(ImGui::GetWindowDrawList(), *g, at);
    ImGui::EndTooltip();
}

void hand_cursor_if_hovered(const Response& r) {
    if (r.hovered && r.enabled) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

}  // namespace tarnwick::ui::kit
