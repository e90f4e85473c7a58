// One user action on task lists: collected while a task screen draws and
// sent after it by tasks::apply (app/task_actions.hpp). The views refuse
// blank texts before they make one; apply trims what it sends.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnwick::tasks {

struct Act {
    struct Toggle { std::int32_t task = 0; };
    struct SetStatus { std::int32_t task = 0; std::string_view status; };  // "open" or "done"
    struct MarkStuck { std::int32_t task = 0; std::string note; };
    struct Assign { std::int32_t task = 0; std::string user; };  // chat user id; empty: nobody
    struct EditTask { std::int32_t task = 0; std::string text; };
    struct DeleteTask { std::int32_t task = 0; };
    struct PostComment { std::int32_t task = 0; std::string body; };
    struct DeleteComment { std::int32_t task = 0; std::int32_t comment = 0; };
    struct LoadComments { std::int32_t task = 0; };
    struct CreateList { std::string title; std::vector<std::string> items; };
    struct RenameList { std::int32_t list = 0; std::string title; };
    struct DeleteList { std::int32_t list = 0; };
    struct AddTask { std::int32_t list = 0; std::string text; };
    struct OpenList { std::int32_t list = 0; };

    using Kind = std::variant<Toggle, SetStatus, MarkStuck, Assign, EditTask, DeleteTask, PostComment, DeleteComment,
                              LoadComments, CreateList, RenameList, DeleteList, AddTask, OpenList>;
    Kind kind;
};

using Acts = std::vector<Act>;

}  // namespace tarnwick::tasks
