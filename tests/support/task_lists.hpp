// Task lists of a room for screens and benchmarks: `lists` lists of
// `per_list` tasks each, in all five states, some assigned, some blocked
// with a note, some with comments.
#pragma once
#include <vector>

#include "protocol/task_records.hpp"

namespace tarnwick::test {

std::vector<protocol::TaskList> spring_release_lists(int lists, int per_list, int first_task_id = 100);

}  // namespace tarnwick::test
