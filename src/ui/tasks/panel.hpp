// The task lists of the open room as a section of the room's details pane:
// a header with the room's counts, "New list" and its form, an empty state,
// and every list in a scroll area that can bring one list into view.
#pragma once
#include <string>

#include "tasks/state.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::tasks {

// The header's count line: "Nothing yet", "All done", "{} open" or
// "{} open · {} stuck".
std::string counts_line(const Tasks& tasks);

// `alone`: no other section of the pane is open, so the lists take the
// whole height left.
void panel(app::App& app, bool alone);

}  // namespace tarnwick::tasks
