// Small rules over task records: progress, the toggled status and the
// comment count text. Pure.
#pragma once
#include "protocol/task_records.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::protocol {

// Tasks counted as finished ("done" and "blocked") and all tasks.
struct TaskProgress {
    std::size_t finished = 0;
    std::size_t total = 0;
    bool operator==(const TaskProgress&) const = default;
};
TaskProgress task_progress(const TaskList& list);

// Toggling sets "open" on a "done" task and "done" on any other.
std::string_view toggled_status(std::string_view status);

// "1 comment", "{} comments" from 2 up, nothing for 0 or less.
std::string comment_count_text(std::int64_t count);

}  // namespace tarnwick::protocol
