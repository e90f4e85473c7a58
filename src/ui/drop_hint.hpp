// The hint over the window while files are dragged over it: where a drop
// would go, or why it cannot, on a dashed card.
#pragma once

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui {

// Paints the hint on the foreground layer (above panels and dialogs).
void drop_hint(const app::App& app);

}  // namespace tarnwick::ui
