/*
 * Moves values over time by reading the clock on each call, with no timer of its own. A boolean's
 * progress is kept in the per-id memory between frames, while the spinner derives its angle from
 * the time alone. Both ask for further frames while they move, since otherwise the picture would
 * stand still without input.
 */
#include "ui/kit/anim.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ui/kit/layout.hpp"
#include "ui/kit/memory.hpp"
#include "base/repaint.hpp"

namespace tarnwick::ui::kit {
namespace {

struct BoolAnim {
    float value = 0;
    double time = 0;
};

}  // namespace

// Returns progress between 0 and 1 towards `target`. The first call for an id, or a duration of
// zero or less, lands on the goal at once, so a widget does not animate when it first appears.
float animate_bool(Id id, bool target, float seconds) {
    const float goal = target ? 1.f : 0.f;
    const double now = ImGui::GetTime();
    auto st = recall<BoolAnim>(id);
    if (!st || seconds <= 0.f) {
        remember(id, BoolAnim{goal, now});
        return goal;
    }
    // The step is linear: with `seconds` = 0.2 and 0.05 since the last call, it is 0.25. The next
    // line stops it at the goal, so a long gap cannot overshoot.
    const float step = static_cast<float>((now - st->time) / seconds);
    float value = st->value < goal ? std::min(goal, st->value + step) : std::max(goal, st->value - step);
    remember(id, BoolAnim{value, now});
    if (value != goal) repaint::request();
    return value;
}

void paint_spinner(ImDrawList* list, ImVec2 centre, float radius, Rgba colour, double time) {
    constexpr int segments = 24;
    // The fmod keeps the angle within one turn before it is narrowed to float, where a large time
    // would lose precision.
    const float start = static_cast<float>(std::fmod(time * 5.0, 2.0 * IM_PI));
    list->PathClear();
    for (int i = 0; i <= segments; ++i) {
        float a = start + static_cast<float>(i) / segments * IM_PI * 1.5f;
        list->PathLineTo({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
    }
    list->PathStroke(to_draw(colour), 0, std::max(1.f, radius * 0.25f));
    // About 30 frames a second is smooth enough for a spinner.
    repaint::after(std::chrono::milliseconds(33));
}

void spinner(float size, Rgba colour) {
    ImRect r = allocate({size, size});
    // Returning here also skips the request for another frame, so a hidden spinner does not keep
    // the window redrawing.
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    paint_spinner_in(ImGui::GetWindowDrawList(), r, colour);
}

void paint_spinner_in(ImDrawList* list, const ImRect& square, Rgba colour) {
    paint_spinner(list, square.GetCenter(), square.GetHeight() * 0.5f - 1.f, colour, ImGui::GetTime());
}

}  // namespace tarnwick::ui::kit
