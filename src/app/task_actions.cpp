#include "app/task_actions.hpp"

#include <nlohmann/json.hpp>

#include <variant>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "base/overload.hpp"

namespace tarnwick::tasks {
namespace {

using nlohmann::json;
using net::Rest;

const protocol::TaskItem* find_task(const Tasks& t, std::int32_t id) {
    for (const auto& l : t.lists)
        for (const auto& item : l.items)
            if (item.id == id) return &item;
    return nullptr;
}

void update(app::App& app, std::int32_t task, json changes) {
    app.net.rest(Rest{Rest::UpdateTask{task, std::move(changes)}});
}

}  // namespace

void apply(app::App& app, std::int32_t room, Acts acts) {
    Tasks& t = app.tasks;
    for (Act& act : acts) {
        std::visit(Overload{
                       [&](Act::Toggle& a) {
                           const protocol::TaskItem* item = find_task(t, a.task);
                           if (!item) return;
                           update(app, a.task, json{{"status", item->status == "done" ? "open" : "done"}});
                       },
                       [&](Act::SetStatus& a) { update(app, a.task, json{{"status", a.status}}); },
                       [&](Act::MarkStuck& a) {
                           update(app, a.task, json{{"note", app::trimmed(a.note)}, {"status", "blocked"}});
                           // The service records the change as an entry of the thread.
                           if (!t.comments.contains(a.task)) return;
                           t.comments_requested.insert(a.task);
                           app.net.rest(Rest{Rest::TaskComments{a.task}});
                       },
                       [&](Act::Assign& a) { update(app, a.task, json{{"assignee_id", a.user}}); },
                       [&](Act::EditTask& a) { update(app, a.task, json{{"text", app::trimmed(a.text)}}); },
                       [&](Act::DeleteTask& a) { app.net.rest(Rest{Rest::DeleteTask{a.task}}); },
                       [&](Act::PostComment& a) {
                           if (t.is_sending(Draft::Comment, a.task)) return;
                           std::string body = app::trimmed(a.body);
                           const std::uint64_t ask = t.send_draft(Draft::Comment, a.task, std::move(a.body));
                           app.net.rest(Rest{Rest::PostComment{a.task, std::move(body), ask}});
                       },
                       [&](Act::DeleteComment& a) { app.net.rest(Rest{Rest::DeleteComment{a.task, a.comment}}); },
                       [&](Act::LoadComments& a) {
                           t.comments_failed.erase(a.task);
                           if (!t.comments_requested.insert(a.task).second) return;
                           app.net.rest(Rest{Rest::TaskComments{a.task}});
                       },
                       [&](Act::CreateList& a) {
                           if (t.is_sending(Draft::NewList, 0)) return;
                           std::string form = t.new_list ? new_list_text(*t.new_list) : std::string();
                           const std::uint64_t ask = t.send_draft(Draft::NewList, 0, std::move(form));
                           app.net.rest(Rest{Rest::CreateTaskList{room, std::move(a.title), std::move(a.items), ask}});
                       },
                       [&](Act::RenameList& a) {
                           app.net.rest(Rest{Rest::RenameTaskList{a.list, app::trimmed(a.title)}});
                       },
                       [&](Act::DeleteList& a) { app.net.rest(Rest{Rest::DeleteTaskList{room, a.list}}); },
                       [&](Act::AddTask& a) {
                           if (t.is_sending(Draft::AddTask, a.list)) return;
                           std::string text = app::trimmed(a.text);
                           const std::uint64_t ask = t.send_draft(Draft::AddTask, a.list, std::move(a.text));
                           app.net.rest(Rest{Rest::AddTask{a.list, std::move(text), ask}});
                       },
                       [&](Act::OpenList& a) {
                           app.tasks_open = true;
                           t.focus_list = a.list;
                       },
                   },
                   act.kind);
    }
}

}  // namespace tarnwick::tasks
