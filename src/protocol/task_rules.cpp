// Task record rules; see task_rules.hpp.
#include "protocol/task_rules.hpp"

#include <fmt/format.h>

namespace tarnwick::protocol {

// Derives progress, the toggled status and a count label from the given values alone; status texts
// match exactly, so one open, one done and one blocked task give 2 finished of 3.
TaskProgress task_progress(const TaskList& list) {
    TaskProgress p;
    p.total = list.items.size();
    for (const auto& item : list.items)
        if (item.status == "done" || item.status == "blocked") ++p.finished;
    return p;
}

// The returned view refers to a literal and outlives the argument.
std::string_view toggled_status(std::string_view status) { return status == "done" ? "open" : "done"; }

std::string comment_count_text(std::int64_t count) {
    if (count <= 0) return {};
    if (count == 1) return "1 comment";
    return fmt::format("{} comments", count);
}

}  // namespace tarnwick::protocol
