// The task pane drawn from its last picture: while nothing it shows has
// changed since a frame that drew it (the same task state, people and
// pictures, place, scroll, palette, scale and fonts; nothing in it hovered,
// pressed, focused or animating; no popup, drag or keyboard move under way),
// that frame's pixels are put back in one quad instead of laying out and
// drawing the rows again, and its widgets are logged as they were. Anything
// in doubt draws the pane.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <vector>

#include "tasks/state.hpp"
#include "kit/widget_log.hpp"
#include "ui/tasks/ctx.hpp"

namespace tarnwick::tasks {

// What a drawing of the pane starts from (see pane_from_picture()).
struct PaneStart {
    bool reused = false;  // the picture stands in: nothing more to draw
    bool same_tasks = false;
    ImVec2 top{0, 0};
    float width = 0;
    ImDrawList* dl = nullptr;
    int vertices = 0;
    std::size_t log = 0;
    std::uint64_t memory = 0, repaints = 0;
    ImGuiID alive = 0;
};

// At the pane's place, before it is laid out: puts the last picture there
// when it may stand in (`reused`); else notes what the drawing starts from.
PaneStart pane_from_picture(const Tasks& tasks, const Ctx& ctx, bool alone);

// After the pane was drawn from `start`: `tasks` as the drawing left them,
// `scroll` the lists' scroll area. Keeps the frame's picture when drawing
// it again would give the same.
void pane_drawn(const PaneStart& start, const Tasks& tasks, const Ctx& ctx, ImGuiWindow* scroll);

// For tests: pictures off draws the pane every frame; how many frames put
// the picture back, and how many pictures were taken.
void set_pane_pictures(bool on);
struct PanePictureCounts {
    long reused = 0, taken = 0;
};
PanePictureCounts pane_picture_counts();
// What the pane covered in the last frame (screen points).
ImRect pane_picture_region();

}  // namespace tarnwick::tasks
