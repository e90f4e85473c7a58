// One picture of a message shown large over a darkened window, with its
// name, Save and close. It shows the preview until the original arrives.
#pragma once
#include <imgui.h>

#include <optional>

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::dialogs {

// The picture's size on screen. `texture` is the decoded picture's pixel
// size (upright); `known` the service's larger side, when it gave one, so
// that a preview stands in at the original's size, capped at 2048 pixels.
// Shrunk to `room` (width, height), never enlarged.
ImVec2 viewer_picture_size(ImVec2 texture, std::optional<float> known, ImVec2 room);

// Drawn every frame while `app::App::viewer` holds a file.
void media_viewer(app::App& app);

}  // namespace tarnwick::ui::dialogs
