#include "ui/kit/focus.hpp"

#include <imgui.h>

#include "ui/kit/context.hpp"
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
