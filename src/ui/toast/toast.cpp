/*
 * Paints the app's current notice as a floating box and drops it once its time is up. Both entry
 * points end in one painter, which sizes the box from the laid-out text, settles its place, then
 * draws shadow, fill, border, icon and text in that order. The widgets logged so far in the frame
 * decide where a box that must stay clear of controls can go, so such a call belongs after those
 * controls are drawn.
 */
#include "ui/toast/toast.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/interact.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui {
namespace {

bool is_control(kit::Role role) {
    return role != kit::Role::Label && role != kit::Role::Area && role != kit::Role::Other;
}

bool covers_a_control(const ImRect& box) {
    for (const auto& e : kit::widget_log_so_far())
        if (is_control(e.role) && e.rect.GetWidth() > 0 && box.Overlaps(e.rect)) return true;
    return false;
}

// The box moved to where it covers none of the frame's controls: its usual
// place when that is free; else below, above, right or left of everything
// drawn, when the window has room there; else the free place up or down
// nearest to its usual one, at least 12 points inside the window; else its
// usual place.
ImRect clear_place(const ImRect& box, const ImRect& window) {
    if (!covers_a_control(box)) return box;
    std::optional<ImRect> drawn;
    for (const auto& e : kit::widget_log_so_far()) {
        // A widget outside the window would stretch the union and push the places around it out of
        // reach, so it is left out.
        if (e.rect.GetWidth() <= 0 || !e.rect.Overlaps(window)) continue;
        if (!drawn) drawn = e.rect;
        else drawn->Add(e.rect);
    }
    const float w = box.GetWidth(), h = box.GetHeight(), top = window.Min.y, bottom = window.Max.y;
    if (drawn) {
        const float gap = 16;
        const ImRect beside[] = {
            {{box.Min.x, drawn->Max.y + gap}, {box.Max.x, drawn->Max.y + gap + h}},
            {{box.Min.x, drawn->Min.y - gap - h}, {box.Max.x, drawn->Min.y - gap}},
            {{drawn->Max.x + 24, box.Min.y}, {drawn->Max.x + 24 + w, box.Max.y}},
            {{drawn->Min.x - 24 - w, box.Min.y}, {drawn->Min.x - 24, box.Max.y}},
        };
        // Contains is asked of the window shrunk by 12 points a side, so a place nearer the edge
        // than that is refused.
        ImRect inside = window;
        inside.Expand(-12);
        for (const ImRect& at : beside)
            if (inside.Contains(at) && !covers_a_control(at)) return at;
    }
    std::optional<ImRect> best;
    // Scans down in steps of 4: with a window from 0 to 600 and a box 42 high, y runs from 12 to
    // 544.
    for (float y = top + 12; y + h <= bottom - 12; y += 4) {
        const ImRect at({box.Min.x, y}, {box.Max.x, y + h});
        if (covers_a_control(at)) continue;
        // The strict comparison keeps the upper of two equally near places, as y only grows.
        if (!best || std::abs(y - box.Min.y) < std::abs(best->Min.y - box.Min.y)) best = at;
    }
    return best.value_or(box);
}

void paint(app::App& app, app::Context& ctx, bool clear_of_controls, const std::optional<NoticeRoom>& over) {
    if (!app.toast) return;
    if (ctx.time() > app.toast->until) {
        app.toast.reset();
        return;
    }
    const theme::Palette& p = theme::active();
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const kit::Rgba kind = app.toast->error ? p.danger : p.success;
    const float across = over ? over->list.GetWidth() : vp->WorkSize.x;
    theme::LayoutJob job = theme::job(app.toast->text, p.text, 14, 500);
    // Leaves room for margins, icon and padding: 400 across wraps at 280, 800 at the 420 cap. The
    // floor of 1 keeps the width positive in a very narrow window.
    job.wrap.max_width = std::max(1.f, std::min(across - 120, 420.f));
    auto galley = theme::layout_cached(job);
    // The 60 is the 44 points before the text plus 16 after it. A line lower than the 18-point
    // icon still gets a box 42 high.
    const float w = galley->width + 60, h = std::max(galley->height, 18.f) + 24;
    const float left = over ? std::round(over->list.GetCenter().x - w * 0.5f)
                            : vp->WorkPos.x + std::round((vp->WorkSize.x - w) * 0.5f);
    // Over a list too short for it, it keeps the window's place.
    const bool fits = over && over->floor - h >= over->list.Min.y + 8;
    const float bottom = fits ? std::round(over->floor) : vp->WorkPos.y + vp->WorkSize.y - 132;
    ImRect box({left, bottom - h}, {left + w, bottom});
    if (clear_of_controls) box = clear_place(box, {vp->WorkPos, {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y}});
    ImDrawList* dl = kit::layer_list(kit::Layer::Foreground);
    ImRect under = box;
    under.Translate({0, 18});
    kit::shadow(dl, under, 16, p.shadow, 50);
    kit::fill_rect(dl, box, 16, p.float_bg);
    kit::stroke_inside(dl, box, 16, 1, kit::scaled(kind, 0.5f));
    const float cy = box.GetCenter().y;
    kit::paint_icon(dl, kit::square_at({box.Min.x + 25, cy}, 18), app.toast->error ? icons::Icon::X : icons::Icon::Check,
                    kind);
    theme::paint_galley(dl, *galley, {box.Min.x + 44, cy - galley->height * 0.5f});
    // Logged as a label, which is_control does not count, so the toast is no obstacle to a later
    // placement.
    kit::log_widget({kit::id_of("toast"), kit::Role::Label, app.toast->text, box});
    kit::cover(kit::id_of("toast"), box, true);
    ctx.repaint_after(std::chrono::milliseconds(200));
}

}  // namespace

void toast(app::App& app, app::Context& ctx, bool clear_of_controls) { paint(app, ctx, clear_of_controls, std::nullopt); }

void toast_over_list(app::App& app, app::Context& ctx, const NoticeRoom& room) { paint(app, ctx, false, room); }

}  // namespace tarnwick::ui
