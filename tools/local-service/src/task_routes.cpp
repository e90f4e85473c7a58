#include "task_routes.hpp"

#include "route_kit.hpp"

namespace local_service {
namespace {

const std::string& name_of(const Model& m, int32_t id) {
    static const std::string none;
    const Account* a = m.account(id);
    return a ? a->name : none;
}

json item_json(const Model& m, const TaskList& l, const TaskItem& it, int32_t position) {
    int64_t comments = 0;
    for (auto& k : m.task_comments) comments += k.item_id == it.id;
    json j{{"id", it.id}, {"list_id", l.id}, {"text", it.text}, {"status", it.status}, {"position", position},
           {"updated_at", it.updated_at}, {"comment_count", comments}};
    if (it.assignee) {
        j["assignee_id"] = chat_id(*it.assignee);
        j["assignee_name"] = name_of(m, *it.assignee);
    }
    if (it.updated_by) j["updated_by_name"] = name_of(m, *it.updated_by);
    if (it.note) j["note"] = *it.note;
    return j;
}

json list_json(const Model& m, const TaskList& l) {
    json items = json::array();
    for (size_t i = 0; i < l.items.size(); ++i) items.push_back(item_json(m, l, l.items[i], static_cast<int32_t>(i)));
    return json{{"id", l.id}, {"room_id", l.room_id}, {"title", l.title}, {"created_by", chat_id(l.created_by)},
                {"created_by_name", name_of(m, l.created_by)}, {"created_at", l.created_at}, {"items", items}};
}

json comment_json(const Model& m, const TaskComment& k) {
    return json{{"id", k.id}, {"item_id", k.item_id}, {"user_id", chat_id(k.author)},
                {"user_name", name_of(m, k.author)}, {"body", k.body}, {"kind", k.kind},
                {"created_at", k.created_at}};
}

bool may_use(Call& c, int32_t room_id) {
    Room* r = c.model.room(room_id);
    return r && is_member(*r, c.me->id);
}

TaskList* list_of(Call& c) {
    auto id = int_param(c, "id");
    for (auto& l : c.model.task_lists)
        if (id && l.id == *id && may_use(c, l.room_id)) return &l;
    return nullptr;
}

// The list and index of the item of the path.
std::pair<TaskList*, size_t> item_of(Call& c) {
    auto id = int_param(c, "id");
    for (auto& l : c.model.task_lists)
        for (size_t i = 0; i < l.items.size(); ++i)
            if (id && l.items[i].id == *id && may_use(c, l.room_id)) return {&l, i};
    return {nullptr, 0};
}

Reply lists(Call& c) {
    auto room = int_param(c, "id");
    if (!room || !may_use(c, *room)) return error_reply(404, "No such room.");
    json out = json::array();
    for (auto& l : c.model.task_lists)
        if (l.room_id == *room) out.push_back(list_json(c.model, l));
    return json_reply(200, out);
}

TaskItem new_item(Call& c, std::string text) {
    return TaskItem{c.model.fresh_id(), std::move(text), "open", std::nullopt, std::nullopt, now_rfc3339(), c.me->id};
}

Reply create_list(Call& c) {
    auto room = int_param(c, "id");
    if (!room || !may_use(c, *room)) return error_reply(404, "No such room.");
    auto title = text_field(c.body, "title");
    if (!title || title->empty()) return error_reply(400, "Give the list a title.");
    TaskList l{c.model.fresh_id(), *room, *title, c.me->id, now_rfc3339(), {}};
    if (auto it = c.body.find("items"); it != c.body.end()) {
        if (!it->is_array()) return error_reply(400, "\"items\" must be a list of texts.");
        for (auto& t : *it) {
            if (!t.is_string()) return error_reply(400, "\"items\" must be a list of texts.");
            l.items.push_back(new_item(c, t.get<std::string>()));
        }
    }
    c.model.task_lists.push_back(std::move(l));
    return json_reply(201, list_json(c.model, c.model.task_lists.back()));
}

Reply rename_list(Call& c) {
    TaskList* l = list_of(c);
    if (!l) return error_reply(404, "No such list.");
    auto title = text_field(c.body, "title");
    if (!title || title->empty()) return error_reply(400, "Give the list a title.");
    l->title = *title;
    return json_reply(200, list_json(c.model, *l));
}

Reply delete_list(Call& c) {
    TaskList* l = list_of(c);
    if (!l) return error_reply(404, "No such list.");
    int32_t id = l->id;
    std::erase_if(c.model.task_lists, [&](const TaskList& x) { return x.id == id; });
    return Reply{204, "", ""};
}

Reply add_item(Call& c) {
    TaskList* l = list_of(c);
    if (!l) return error_reply(404, "No such list.");
    auto text = text_field(c.body, "text");
    if (!text || text->empty()) return error_reply(400, "Give the task a text.");
    l->items.push_back(new_item(c, *text));
    return json_reply(201, list_json(c.model, *l));
}

Reply update_item(Call& c) {
    auto [l, i] = item_of(c);
    if (!l) return error_reply(404, "No such task.");
    TaskItem& it = l->items[i];
    if (auto text = text_field(c.body, "text")) it.text = *text;
    if (auto status = text_field(c.body, "status")) {
        if (*status != "open" && *status != "done" && *status != "blocked") return error_reply(400, "Unknown status.");
        it.status = *status;
    }
    if (c.body.contains("note")) it.note = text_field(c.body, "note");
    if (c.body.contains("assignee_id")) {
        auto who = text_field(c.body, "assignee_id");
        it.assignee = who ? account_of_chat_id(*who) : std::nullopt;
    }
    it.updated_at = now_rfc3339();
    it.updated_by = c.me->id;
    return json_reply(200, list_json(c.model, *l));
}

Reply delete_item(Call& c) {
    auto [l, i] = item_of(c);
    if (!l) return error_reply(404, "No such task.");
    int32_t id = l->items[i].id;
    l->items.erase(l->items.begin() + static_cast<std::ptrdiff_t>(i));
    std::erase_if(c.model.task_comments, [&](const TaskComment& k) { return k.item_id == id; });
    return json_reply(200, list_json(c.model, *l));
}

Reply comments(Call& c) {
    auto [l, i] = item_of(c);
    if (!l) return error_reply(404, "No such task.");
    json out = json::array();
    for (auto& k : c.model.task_comments)
        if (k.item_id == l->items[i].id) out.push_back(comment_json(c.model, k));
    return json_reply(200, out);
}

Reply post_comment(Call& c) {
    auto [l, i] = item_of(c);
    if (!l) return error_reply(404, "No such task.");
    auto body = text_field(c.body, "body");
    if (!body || body->empty()) return error_reply(400, "Write something first.");
    c.model.task_comments.push_back(TaskComment{c.model.fresh_id(), l->items[i].id, c.me->id, *body, "comment", now_rfc3339()});
    return json_reply(201, comment_json(c.model, c.model.task_comments.back()));
}

Reply delete_comment(Call& c) {
    auto id = int_param(c, "id");
    for (auto& k : c.model.task_comments) {
        if (!id || k.id != *id) continue;
        if (k.author != c.me->id) return error_reply(403, "Only the author can delete a comment.");
        int32_t gone = k.id;
        std::erase_if(c.model.task_comments, [&](const TaskComment& x) { return x.id == gone; });
        return Reply{204, "", ""};
    }
    return error_reply(404, "No such comment.");
}

}  // namespace

void add_task_routes(Router& router) {
    router.add({"GET", "/rooms/{id}/tasks", true, BodyKind::None, lists});
    router.add({"POST", "/rooms/{id}/tasks", true, BodyKind::Json, create_list});
    router.add({"PATCH", "/tasks/{id}", true, BodyKind::Json, rename_list});
    router.add({"DELETE", "/tasks/{id}", true, BodyKind::None, delete_list});
    router.add({"POST", "/tasks/{id}/items", true, BodyKind::Json, add_item});
    router.add({"PATCH", "/task-items/{id}", true, BodyKind::Json, update_item});
    router.add({"DELETE", "/task-items/{id}", true, BodyKind::None, delete_item});
    router.add({"GET", "/task-items/{id}/comments", true, BodyKind::None, comments});
    router.add({"POST", "/task-items/{id}/comments", true, BodyKind::Json, post_comment});
    router.add({"DELETE", "/task-comments/{id}", true, BodyKind::None, delete_comment});
}

}  // namespace local_service
