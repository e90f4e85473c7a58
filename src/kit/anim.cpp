/*
 * Computes animation values from the input time and asks for a repaint only when the picture will
 * change. The boolean easing keeps its value and last time under an id between frames, while the
 * step search and the spinner keep nothing and derive their state from the time passed in. Both of
 * the latter turn time into whole steps and wait for the next one.
 */
#include "kit/anim.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "base/repaint.hpp"
#include "theme/scale.hpp"

namespace tarnwick::ui::kit {
namespace {

struct BoolAnim {
    float value = 0;
    double time = 0;
};

}  // namespace

float animate_bool(Id id, bool target, float seconds) {
    const float goal = target ? 1.f : 0.f;
    const double now = ImGui::GetTime();
    auto st = recall<BoolAnim>(id);
    if (!st || seconds <= 0.f) {
        // A first call, or a duration of zero or less, lands on the goal at once, which also keeps
        // the division below away from zero.
        remember(id, BoolAnim{goal, now});
        return goal;
    }
    // The step is the share of the full run that passed since the last call: 0.05 s of a 0.2 s
    // easing moves the value by 0.25. A target that flips midway turns back from the current
    // value, without a jump.
    const float step = static_cast<float>((now - st->time) / seconds);
    float value = st->value < goal ? std::min(goal, st->value + step) : std::max(goal, st->value - step);
    // The time is stored even at rest, so the first move after a flip covers one frame, not the
    // whole idle time.
    remember(id, BoolAnim{value, now});
    if (value != goal) repaint::request();
    return value;
}

std::optional<double> next_step(const std::function<long(double)>& level, double now, double horizon) {
    // Scanned at a quarter of a 60th of a second, then narrowed down: no
    // step here is shorter than that.
    constexpr double k_scan = 1.0 / 240;
    const long at_now = level(now);
    double before = now;
    // The extra scan step covers the end of a horizon that is not a whole number of scan steps.
    for (double t = now + k_scan; t <= now + horizon + k_scan; t += k_scan) {
        if (level(t) == at_now) {
            before = t;
            continue;
        }
        double after = t;
        // The change lies between `before`, which still shows the old step, and `after`, which
        // does not. Sixteen halvings shrink that 1/240 s gap to under a ten-millionth of a second.
        for (int i = 0; i < 16; ++i) {
            const double mid = (before + after) / 2;
            (level(mid) == at_now ? before : after) = mid;
        }
        return after + 0.0005;
    }
    return std::nullopt;
}

void repaint_at_next_step(const std::function<long(double)>& level, double now, double horizon) {
    if (auto next = next_step(level, now, horizon))
        repaint::after(std::chrono::duration_cast<repaint::Clock::duration>(std::chrono::duration<double>(*next - now)));
}

void paint_spinner(ImDrawList* list, ImVec2 centre, float radius, Rgba colour, double time) {
    constexpr int segments = 24;
    constexpr double k_turn_speed = 5.0;  // radians a second
    // The ring turns in steps that move its rim by a pixel, and never more
    // than 30 of them a second: it looks the same between them.
    const double px = std::max(1.0, static_cast<double>(radius) * theme::pixels_per_point());
    // The larger angle wins. A rim radius of 4 pixels gives 1/4 radian, or 20 steps a second; at
    // 16 pixels 1/16 is below 5/30, so the limit of 30 a second applies.
    const double step = std::max(1.0 / px, k_turn_speed / 30.0);
    auto level = [step](double t) { return static_cast<long>(std::floor(t * k_turn_speed / step)); };
    // The wrap to one turn is done in double, so a long running time does not cost the float angle
    // its precision.
    const float start = static_cast<float>(std::fmod(static_cast<double>(level(time)) * step, 2.0 * IM_PI));
    list->PathClear();
    for (int i = 0; i <= segments; ++i) {
        float a = start + static_cast<float>(i) / segments * IM_PI * 1.5f;
        list->PathLineTo({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
    }
    list->PathStroke(to_draw(colour), 0, std::max(1.f, radius * 0.25f));
    // With a step of 0.25 and time 1.02 the level is 20; level 21 begins at 21 x 0.25 / 5 = 1.05,
    // so the next frame is due in about 0.03 s.
    const double next = static_cast<double>(level(time) + 1) * step / k_turn_speed;
    repaint::after(std::chrono::duration_cast<repaint::Clock::duration>(
        std::chrono::duration<double>(std::max(0.001, next - time + 0.0005))));
}

void spinner(float size, Rgba colour) {
    ImRect r = allocate({size, size});
    // The space is taken either way, but a spinner out of view asks for no frames.
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    paint_spinner_in(ImGui::GetWindowDrawList(), r, colour);
}

void paint_spinner_in(ImDrawList* list, const ImRect& square, Rgba colour) {
    paint_spinner(list, square.GetCenter(), square.GetHeight() * 0.5f - 1.f, colour, ImGui::GetTime());
}

}  // namespace tarnwick::ui::kit
