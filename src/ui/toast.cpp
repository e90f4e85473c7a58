/*
 * Shows the app's current toast on the foreground layer, centred near the bottom of the main
 * viewport, and drops it once its time has passed. It is called each frame: the text is laid out
 * first, the box is sized around it, and the painted box is then logged and registered as covering
 * what lies beneath.
 */
#include "ui/toast.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <chrono>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/kit/interact.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/shapes.hpp"
#include "ui/kit/widget_log.hpp"

namespace tarnwick::ui {

void toast(app::App& app, app::Context& ctx) {
    if (!app.toast) return;
    if (ctx.time() > app.toast->until) {
        app.toast.reset();
        return;
    }
    const theme::Palette& p = theme::active();
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const kit::Rgba kind = app.toast->error ? p.danger : p.success;
    theme::LayoutJob job = theme::job(app.toast->text, p.text, 14, 500);
    // A work area 1000 wide gives the 420 limit, one 400 wide gives 280.
    job.wrap.max_width = std::max(1.f, std::min(vp->WorkSize.x - 120, 420.f));
    auto galley = theme::layout_cached(job);
    // 44 points before the text hold the icon, 16 follow it. The height is at least 42.
    const float w = galley->width + 60, h = std::max(galley->height, 18.f) + 24;
    const float left = vp->WorkPos.x + std::round((vp->WorkSize.x - w) * 0.5f);
    const float bottom = vp->WorkPos.y + vp->WorkSize.y - 132;
    // The bottom edge is fixed, so longer text grows the box upwards.
    const ImRect box({left, bottom - h}, {left + w, bottom});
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
    kit::log_widget({kit::id_of("toast"), kit::Role::Label, app.toast->text, box});
    kit::cover(kit::id_of("toast"), box, true);
    // Expiry is only noticed while drawing, so further frames are requested even when no input
    // arrives.
    ctx.repaint_after(std::chrono::milliseconds(200));
}

}  // namespace tarnwick::ui
