// Making a list: the "New list" button, and the form with a title and the
// tasks one per line (pasted lists keep their text, their bullets and
// numbers come off). The form stays open with what was typed until the
// service has made the list.
#pragma once
#include "tasks/act.hpp"
#include "tasks/state.hpp"

namespace tarnwick::tasks {

// While the form is closed: a click opens it with the title focused.
void new_list_button(Tasks& tasks);

// While the form is open, over the available width: "Create list" pushes
// CreateList; "Cancel" closes the form and drops its texts.
void new_list_form(Tasks& tasks, Acts& acts);

}  // namespace tarnwick::tasks
