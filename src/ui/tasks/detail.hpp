// An open task's detail under its row: the status chips ("Done" or
// "Reopen", "Stuck" with its note form), the assignee chip, the text
// editor's opener, the comment thread with the recorded status changes and
// their delete confirmation, and the box that writes a new comment.
#pragma once
#include "protocol/task_records.hpp"
#include "tasks/act.hpp"
#include "tasks/state.hpp"
#include "ui/tasks/ctx.hpp"

namespace tarnwick::tasks {

// Over the available width. Interface state changes in `tasks` at once;
// what the service must hear goes into `acts`.
void detail(Tasks& tasks, const Ctx& ctx, const protocol::TaskList& list, const protocol::TaskItem& item, Acts& acts);

// Whether the user may delete this entry of a task's thread: a written
// comment of theirs, or any written comment when they administer, own the
// room or made the list. Recorded status changes never.
bool may_delete_comment(const protocol::TaskComment& comment, const protocol::TaskList& list, const Ctx& ctx);

}  // namespace tarnwick::tasks
