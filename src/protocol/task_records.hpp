// Records of task lists inside rooms: a list with its tasks, and a comment
// or recorded status change of a task. Plain data; read by the engine in
// reader.hpp through the field tables in task_records.cpp.
#pragma once
#include "protocol/reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::protocol {

struct TaskItem {
    std::int32_t id = 0;
    std::int32_t list_id = 0;
    std::string text;
    std::string status;  // "open", "done" or "blocked"; other texts read too
    std::optional<std::string> assignee_id;
    std::optional<std::string> assignee_name;
    std::int32_t position = 0;
    std::string updated_at;
    std::optional<std::string> updated_by_name;
    std::int64_t comment_count = 0;
    std::optional<std::string> note;
    bool operator==(const TaskItem&) const = default;
};

struct TaskList {
    std::int32_t id = 0;
    std::int32_t room_id = 0;
    std::string title;
    std::optional<std::string> created_by;
    std::optional<std::string> created_by_name;
    std::string created_at;
    std::vector<TaskItem> items;
    bool operator==(const TaskList&) const = default;
};

struct TaskComment {
    std::int32_t id = 0;
    std::int32_t item_id = 0;
    std::optional<std::string> user_id;
    std::optional<std::string> user_name;
    std::string body;
    std::string kind;  // "comment", or the status a change set
    std::string created_at;
    bool operator==(const TaskComment&) const = default;
};

const RecordSpec<TaskItem>& record_spec(Tag<TaskItem>);
const RecordSpec<TaskList>& record_spec(Tag<TaskList>);
const RecordSpec<TaskComment>& record_spec(Tag<TaskComment>);

}  // namespace tarnwick::protocol
