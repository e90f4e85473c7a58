// One task of a list in the task panel: its round check box, its text (or
// the text editor), the assignee and comment count, the stuck note and a
// bin; under it the delete confirmation and, while open, its detail. A
// click on the text opens or closes the task.
#pragma once
#include "protocol/task_records.hpp"
#include "tasks/act.hpp"
#include "tasks/state.hpp"
#include "ui/tasks/ctx.hpp"

namespace tarnwick::tasks {

// Over the available width; `open`: the task's id is in `tasks.expanded`.
void item_view(const protocol::TaskItem& item, Acts& acts, Tasks& tasks, const Ctx& ctx, bool open,
               const protocol::TaskList& list);

}  // namespace tarnwick::tasks
