#include "kit/focus.hpp"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "kit/context.hpp"
#include "kit/memory.hpp"
#include "kit/widget_log.hpp"
#include "base/repaint.hpp"

namespace tarnwick::ui::kit {

void request_focus(Id id) {
    auto& k = detail::kit();
    k.focus_request = id;
    k.focus_tries = 0;
    // The widget takes the focus when it next draws: without input that
    // frame must be asked for.
    repaint::request();
}

bool has_focus(Id id) { return id != 0 && detail::kit().focus == id; }

std::optional<Id> focused_id() {
    Id f = detail::kit().focus;
    if (f == 0) return std::nullopt;
    return f;
}

bool nothing_focused() { return detail::kit().focus == 0 && !ImGui::GetIO().WantTextInput; }

bool focus_requested() { return detail::kit().focus_request != 0; }

void clear_focus() {
    auto& k = detail::kit();
    k.focus = 0;
    k.focus_request = 0;
    ImGui::ClearActiveID();
}

void mark_key_layer() {
    if (ImGuiWindow* w = ImGui::GetCurrentWindow()) detail::kit().key_layer = w->RootWindow->ID;
}

bool behind_key_layer() {
    const ImGuiID top = detail::kit().last_key_layer;
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    return top != 0 && w && w->RootWindow->ID != top;
}

void focus_when_shown(Id id) {
    const Id drawn = id_of(id, "drawn-in-frame");
    const int frame = ImGui::GetFrameCount();
    if (recall<int>(drawn) != frame - 1) request_focus(id);
    remember_quietly(drawn, frame);
}

Id tab_neighbour(Id id, ImGuiID layer, bool backwards) {
    std::vector<Id> stops;
    for (const WidgetEntry& e : widget_log())
        if ((e.role == Role::TextEdit || e.role == Role::Checkbox) && e.enabled && e.layer == layer)
            stops.push_back(e.id);
    auto it = std::find(stops.begin(), stops.end(), id);
    if (it == stops.end() || stops.size() < 2) return 0;
    const std::size_t i = static_cast<std::size_t>(it - stops.begin());
    return stops[backwards ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size()];
}

void release_focus(Id id) {
    auto& k = detail::kit();
    if (id != 0 && k.focus == id) k.focus = 0;
}

bool take_focus_request(Id id) {
    auto& k = detail::kit();
    if (id == 0 || k.focus_request != id) return false;
    // A click keeps it until the frame after its release: taken sooner, it
    // would cancel the click it interrupts (a dialog's Cancel, a header's Back).
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
        repaint::request();
        return false;
    }
    // A window's first frame drops focus requests: wait for its second.
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    if (w && (w->Appearing || w->RootWindow->Appearing) && ++k.focus_tries < 4) {
        repaint::request();
        return false;
    }
    k.focus_request = 0;
    k.focus = id;
    k.focus_seen = true;
    return true;
}

void note_focus(Id id, bool focused) {
    auto& k = detail::kit();
    if (focused) {
        if (k.focus_request == id) k.focus_request = 0;
        k.focus = id;
        k.focus_seen = true;
    } else if (k.focus == id) {
        // A widget that was just asked to take focus may only be active from
        // the next frame on (SetKeyboardFocusHere works one frame late).
        if (!k.focus_seen) k.focus = 0;
    }
}

}  // namespace tarnwick::ui::kit
