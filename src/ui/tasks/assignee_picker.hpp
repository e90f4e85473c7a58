// Who a task is assigned to, and choosing another: a chip with the
// assignee's picture and name that opens a popup with a search box over
// the assignable people (tasks::Ctx) and "Nobody". The popup is a floating
// area of its own, so the caller draws it outside any row, after the chip.
#pragma once
#include "protocol/task_records.hpp"
#include "tasks/act.hpp"
#include "tasks/state.hpp"
#include "ui/tasks/ctx.hpp"

namespace tarnwick::tasks {

// The chip, in the current layout; a click empties the search and opens or
// closes the popup.
void assignee_chip(const protocol::TaskItem& task, Tasks& tasks, const Ctx& ctx);

// The popup, while open for this task: at most one Assign per frame, and
// only for a choice other than the current assignee.
void assignee_popup(const protocol::TaskItem& task, Tasks& tasks, const Ctx& ctx, Acts& acts);

}  // namespace tarnwick::tasks
