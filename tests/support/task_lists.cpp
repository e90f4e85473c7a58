/*
 * Generates task lists whose contents depend only on the arguments, so two runs with the same
 * arguments get the same data.
 */
#include "support/task_lists.hpp"

#include <fmt/format.h>

#include <utility>

namespace tarnwick::test {

std::vector<protocol::TaskList> spring_release_lists(int lists, int per_list, int first_task_id) {
    static const char* statuses[] = {"open", "done", "open", "blocked", "open"};
    std::vector<protocol::TaskList> out;
    // Task ids run on across the lists: with 4 tasks per list from 100, the second list starts at
    // 104.
    int next = first_task_id;
    for (int l = 0; l < lists; ++l) {
        protocol::TaskList list;
        list.id = l + 1;
        list.room_id = 1;
        list.title = fmt::format("List {} for the spring release", l + 1);
        list.created_by = l % 2 ? "db-1" : "db-2";
        for (int i = 0; i < per_list; ++i) {
            protocol::TaskItem t;
            t.id = next++;
            t.list_id = list.id;
            t.text = fmt::format("Task {} of list {}: check the numbers and tell the others", i + 1, l + 1);
            // Each list starts one status further on. The first blocked task is the fourth of list
            // 1 (0 + 3) but the third of list 2 (1 + 2), and only blocked tasks get a note.
            t.status = statuses[(l + i) % 5];
            if (t.status == "blocked") t.note = "Waiting for the figures from finance";
            if (i % 4 == 0) {
                t.assignee_id = "db-2";
                t.assignee_name = "Brook Mendel";
            }
            t.comment_count = i % 3;
            list.items.push_back(std::move(t));
        }
        out.push_back(std::move(list));
    }
    return out;
}

}  // namespace tarnwick::test
