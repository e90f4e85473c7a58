// The toast: the current notice in a floating box above the bottom edge,
// until the toolkit's input time passes its deadline; then it is cleared.
#pragma once
#include <imgui_internal.h>

#include <optional>

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui {

// Clears an expired toast, else paints it on the foreground layer and asks
// for a repaint in 200 ms so it leaves on time without input. With
// `clear_of_controls` (the signed-out cards, which fill the window) it stands
// where it covers none of the controls drawn so far in the frame.
void toast(app::App& app, app::Context& ctx, bool clear_of_controls = false);

// Where a notice over an open conversation stands: centred on the list's
// visible part, its bottom edge at `floor` (above the list's bottom edge),
// where the newest lines are read.
struct NoticeRoom {
    ImRect list;
    float floor = 0;
};
void toast_over_list(app::App& app, app::Context& ctx, const NoticeRoom& room);

}  // namespace tarnwick::ui
