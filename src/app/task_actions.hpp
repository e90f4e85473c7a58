// Sending what the task screens collected in a frame: each tasks::Act
// becomes one REST request, in order; OpenList only shows the task panel.
// The lists change when the service answers (net_events.cpp), never here.
#pragma once
#include <cstdint>

#include "tasks/act.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::tasks {

// `room` is the open room's id. Texts typed into the new-list form, an
// "Add a task…" field or a comment box stay there until the service takes
// them; a second send of one while the first is under way is dropped.
void apply(app::App& app, std::int32_t room, Acts acts);

}  // namespace tarnwick::tasks
