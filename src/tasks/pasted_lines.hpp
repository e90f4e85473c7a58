// Pasted text turned into tasks: one task per line, without the list marks
// people paste along (bullets, dashes, empty check boxes, "1." numbering).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::tasks {

// The text of a task written on one line, without its list marks.
std::string strip_bullet(std::string_view line);

// One task per line that is not empty once stripped, in order; line ends
// are "\n", a "\r" before one is dropped with it.
std::vector<std::string> tasks_of_lines(std::string_view text);

}  // namespace tarnwick::tasks
