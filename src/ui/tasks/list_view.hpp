// One task list in the task panel: the title with the done count and, for
// those who may manage the list, rename and delete; the progress bar; the
// tasks; and the "Add a task…" field at its foot.
#pragma once
#include "protocol/task_records.hpp"
#include "tasks/act.hpp"
#include "tasks/state.hpp"
#include "ui/tasks/ctx.hpp"

namespace tarnwick::tasks {

// Administrators, the room's owner and the list's creator may rename and
// delete it.
bool may_manage(const protocol::TaskList& list, const Ctx& ctx);

// Over the available width.
void list_view(const protocol::TaskList& list, Tasks& tasks, Acts& acts, const Ctx& ctx);

}  // namespace tarnwick::tasks
