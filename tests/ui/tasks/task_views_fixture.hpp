// A task list of three tasks drawn by one of the task views, headless, with
// the actions it collects.
#pragma once
#include <string>
#include <vector>

#include "support/driver.hpp"
#include "tasks/act.hpp"
#include "tasks/state.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "ui/tasks/ctx.hpp"
#include "kit/widget_log.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick::tasks::testing {

inline protocol::TaskItem task(std::int32_t id, std::string text, std::string status = "open") {
    protocol::TaskItem t;
    t.id = id;
    t.list_id = 7;
    t.text = std::move(text);
    t.status = std::move(status);
    return t;
}

inline protocol::TaskList release_list() {
    protocol::TaskList l;
    l.id = 7;
    l.room_id = 1;
    l.title = "Release 2.4";
    l.created_by = "db-2";
    l.items = {task(11, "Write notes"), task(12, "Tag build", "done"), task(13, "Sign off", "blocked")};
    return l;
}

// Clicks the last widget of the last frame labelled `label` (a bin's
// hover text and its confirmation's button are both "Delete").
inline bool click_last(test::Driver& d, std::string_view label) {
    const ui::kit::WidgetEntry* last = nullptr;
    for (const auto& e : ui::kit::widget_log())
        if (e.label == label) last = &e;
    return last && d.click(last->id);
}

// Clicks the widget labelled `label` on the line of the text `beside`.
inline bool click_beside(test::Driver& d, std::string_view beside, std::string_view label) {
    const ui::kit::WidgetEntry* line = d.find(beside);
    if (!line) return false;
    for (const auto& e : ui::kit::widget_log())
        if (e.label == label && e.rect.Min.y < line->rect.Max.y && e.rect.Max.y > line->rect.Min.y)
            return d.click(e.id);
    return false;
}

// The kinds of the collected actions, as short words with their ids.
inline std::vector<std::string> kinds(const Acts& acts) {
    std::vector<std::string> out;
    for (const auto& a : acts) {
        if (auto* x = std::get_if<Act::Toggle>(&a.kind)) out.push_back("toggle " + std::to_string(x->task));
        else if (auto* x = std::get_if<Act::LoadComments>(&a.kind)) out.push_back("load " + std::to_string(x->task));
        else if (auto* x = std::get_if<Act::DeleteTask>(&a.kind)) out.push_back("delete " + std::to_string(x->task));
        else if (auto* x = std::get_if<Act::EditTask>(&a.kind)) out.push_back("edit " + std::to_string(x->task) + " " + x->text);
        else if (auto* x = std::get_if<Act::RenameList>(&a.kind)) out.push_back("rename " + std::to_string(x->list) + " " + x->title);
        else if (auto* x = std::get_if<Act::DeleteList>(&a.kind)) out.push_back("delete list " + std::to_string(x->list));
        else if (auto* x = std::get_if<Act::AddTask>(&a.kind)) out.push_back("add " + std::to_string(x->list) + " " + x->text);
        else if (auto* x = std::get_if<Act::SetStatus>(&a.kind)) out.push_back("status " + std::to_string(x->task) + " " + std::string(x->status));
        else if (auto* x = std::get_if<Act::MarkStuck>(&a.kind)) out.push_back("stuck " + std::to_string(x->task) + " " + x->note);
        else if (auto* x = std::get_if<Act::Assign>(&a.kind)) out.push_back("assign " + std::to_string(x->task) + " " + x->user);
        else if (auto* x = std::get_if<Act::PostComment>(&a.kind)) out.push_back("comment " + std::to_string(x->task) + " " + x->body);
        else if (auto* x = std::get_if<Act::DeleteComment>(&a.kind)) out.push_back("delete comment " + std::to_string(x->task) + " " + std::to_string(x->comment));
        else out.push_back("other");
    }
    return out;
}

}  // namespace tarnwick::tasks::testing
