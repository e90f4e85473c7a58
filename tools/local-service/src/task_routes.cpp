/*
 * Serves the task lists of chat rooms over REST: the lists, their items and the comment thread of
 * each item. A handler finds its target through a room membership check, changes the shared Model
 * in place and returns a Reply whose pushes carry the messages for the room's members. Changes to
 * a list or its items push the whole list, while comments and deleted lists have messages of their
 * own. Comments lie in one flat store tied to items by id, so deleting an item or a list must
 * clear them as well. Notices to a task's holder go through task_notice into the same pushes.
 */
#include "task_routes.hpp"

#include "history_bound.hpp"
#include "news.hpp"
#include "route_kit.hpp"

#include <set>

namespace local_service {
namespace {

std::string name_of(const Model& m, int32_t id) { return m.name_of(id); }

// The position is the item's index, passed in by list_json and not stored. The comment count is
// taken anew from the whole store: a thread of "done", "comment", "comment" gives 2. Assignee,
// last editor and note are left out when unset, not sent as null.
json item_json(const Model& m, const TaskList& l, const TaskItem& it, int32_t position) {
    int64_t comments = 0;
    // Written comments only: the thread also holds the status changes.
    for (auto& k : m.task_comments) comments += k.item_id == it.id && k.kind == "comment";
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

// False for an unknown room as well as for a non-member, so callers answer both with the same 404.
// Administrators get no exception here.
bool may_use(Call& c, int32_t room_id) {
    Room* r = c.model.room(room_id);
    return r && is_member(*r, c.me->id);
}

// Renaming and deleting a list, and deleting other people's comments on
// it: its creator, the room's owner and administrators.
bool may_manage(Call& c, const TaskList& l) {
    // Handlers look the list up through may_use first, so an administrator outside the room gets
    // 404 before this is asked.
    if (c.me->role == "admin" || c.me->role == "superadmin" || l.created_by == c.me->id) return true;
    const Room* r = c.model.room(l.room_id);
    return r && r->owner_id == c.me->id;
}

// A task's name in a notice, in quotation marks.
std::string in_quotes(const std::string& text) { return "\u201C" + text + "\u201D"; }

// What the holder of a task is told of someone else's change to it.
std::string change_text(const std::string& who, const TaskItem& was, const TaskItem& now) {
    // A status change outranks a new name: "Buy milk" renamed "Buy oat milk" and marked done in
    // one request is told as done, under the new name.
    if (now.status != was.status) {
        if (now.status == "done") return who + " marked " + in_quotes(now.text) + " done";
        if (now.status == "blocked") return who + " marked " + in_quotes(now.text) + " stuck";
        // The status left over is "open", as update_item accepts no fourth one.
        return who + " reopened " + in_quotes(now.text);
    }
    if (now.text != was.text) return who + " renamed " + in_quotes(was.text) + " to " + in_quotes(now.text);
    return who + " changed " + in_quotes(now.text);
}

const char* k_not_yours = "Only the list's creator, the room's owner or an administrator can do that.";

// Every member of the room hears of the change on each of their connections.
void tell_room(Call& c, Reply& rep, int32_t room_id, const json& msg) {
    const Room* r = c.model.room(room_id);
    if (!r) return;
    // The person who made the change is a member too, so their own connections get the message as
    // well. Nothing is sent here; the messages gather in the reply.
    for (int32_t member : r->members) rep.pushes.emplace_back(member, msg);
}

// The answer to a change of a list: the list as it now stands, also pushed.
Reply changed(Call& c, unsigned status, const TaskList& l) {
    // Call it after the change, since the list is rendered once here for both the reply and the
    // push.
    json list = list_json(c.model, l);
    Reply rep = json_reply(status, list);
    tell_room(c, rep, l.room_id, json{{"type", "TaskListChanged"}, {"room_id", l.room_id}, {"list", list}});
    return rep;
}

// The list's line in the room's conversation, which the room's clients show as its card.
void post_line(Call& c, Reply& rep, const TaskList& l) {
    Room* r = c.model.room(l.room_id);
    if (!r) return;
    // The line takes the list's creation time and creator, so the card agrees with the list.
    RoomLine line{c.model.next_message_id("m-"), l.created_at, l.created_by, l.title};
    line.task_list = l.id;
    r->lines.push_back(std::move(line));
    // Runs after the new line is in. The push below reads lines.back(), so the new line must still
    // be last at that point.
    keep_history_bound(c.model, *r);
    tell_room(c, rep, r->id,
              json{{"type", "TaskListPosted"}, {"room_id", r->id}, {"entry", chat_entry_json(c.model, *r, r->lines.back())}});
    line_posted(c.model, *r, inside_room(c.model, r->id), rep.pushes);
}

// Null for an unreadable id, an unknown list or a room the caller is not in; handlers turn all
// three into 404. The pointer leads into the model's own storage, so do not use it after lists are
// added or removed.
TaskList* list_of(Call& c) {
    auto id = int_param(c, "id");
    for (auto& l : c.model.task_lists)
        if (id && l.id == *id && may_use(c, l.room_id)) return &l;
    return nullptr;
}

// The list and index of the item of the path.
std::pair<TaskList*, size_t> item_of(Call& c) {
    // The path names the item alone, so every list is searched. Test the pointer first: with a
    // null list the index 0 means nothing.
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

// A task starts open, with no assignee and no note, and its creator as last editor. The values are
// positional, so they must follow the field order of TaskItem.
TaskItem new_item(Call& c, std::string text) {
    return TaskItem{c.model.fresh_id(), std::move(text), "open", std::nullopt, std::nullopt, now_rfc3339(), c.me->id};
}

Reply create_list(Call& c) {
    auto room = int_param(c, "id");
    if (!room || !may_use(c, *room)) return error_reply(404, "No such room.");
    auto title = text_field(c.body, "title");
    if (!title || title->empty()) return error_reply(400, "Give the list a title.");
    // Built aside and stored once all items have passed: "items" of ["a", 5] gives 400 and leaves
    // no list behind. Leaving "items" out gives an empty list.
    TaskList l{c.model.fresh_id(), *room, *title, c.me->id, now_rfc3339(), {}};
    if (auto it = c.body.find("items"); it != c.body.end()) {
        if (!it->is_array()) return error_reply(400, "\"items\" must be a list of texts.");
        for (auto& t : *it) {
            if (!t.is_string()) return error_reply(400, "\"items\" must be a list of texts.");
            l.items.push_back(new_item(c, t.get<std::string>()));
        }
    }
    c.model.task_lists.push_back(std::move(l));
    // l was moved from, so the stored list is used from here on.
    const TaskList& made = c.model.task_lists.back();
    // The pushes keep this order: members get the list itself before the line that shows it as a
    // card.
    Reply rep = changed(c, 201, made);
    post_line(c, rep, made);
    return rep;
}

Reply rename_list(Call& c) {
    TaskList* l = list_of(c);
    if (!l) return error_reply(404, "No such list.");
    // Checked after the 404, so 403 is told only to members of the room, who can see the list
    // anyway.
    if (!may_manage(c, *l)) return error_reply(403, k_not_yours);
    auto title = text_field(c.body, "title");
    if (!title || title->empty()) return error_reply(400, "Give the list a title.");
    l->title = *title;
    return changed(c, 200, *l);
}

Reply delete_list(Call& c) {
    TaskList* l = list_of(c);
    if (!l) return error_reply(404, "No such list.");
    if (!may_manage(c, *l)) return error_reply(403, k_not_yours);
    // Copied out because l no longer points at this list once it is erased, and the push still
    // needs both ids.
    const int32_t id = l->id, room = l->room_id;
    // The item ids are collected while the list exists; afterwards nothing would tie its comments
    // to it.
    std::set<int32_t> items;
    for (const auto& it : l->items) items.insert(it.id);
    std::erase_if(c.model.task_comments, [&](const TaskComment& k) { return items.count(k.item_id) > 0; });
    std::erase_if(c.model.task_lists, [&](const TaskList& x) { return x.id == id; });
    Reply rep{204, "", ""};
    tell_room(c, rep, room, json{{"type", "TaskListDeleted"}, {"room_id", room}, {"list_id", id}});
    return rep;
}

Reply add_item(Call& c) {
    TaskList* l = list_of(c);
    if (!l) return error_reply(404, "No such list.");
    auto text = text_field(c.body, "text");
    if (!text || text->empty()) return error_reply(400, "Give the task a text.");
    // Appended, so in a list of three tasks the new one gets position 3.
    l->items.push_back(new_item(c, *text));
    return changed(c, 201, *l);
}

// A partial update: fields missing from the body keep their value. Notices compare the task with a
// copy taken before the change.
Reply update_item(Call& c) {
    auto [l, i] = item_of(c);
    if (!l) return error_reply(404, "No such task.");
    TaskItem& it = l->items[i];
    const TaskItem before = it;
    const std::string was = it.status;
    // Everything is checked before anything changes: a refused change leaves the task as it was.
    auto text = text_field(c.body, "text");
    if (text && text->empty()) return error_reply(400, "Give the task a text.");
    auto status = text_field(c.body, "status");
    if (status && *status != "open" && *status != "done" && *status != "blocked")
        return error_reply(400, "Unknown status.");
    // Three cases: no "assignee_id" keeps the holder, an empty one clears it, and a chat id must
    // belong to an existing account.
    std::optional<int32_t> assignee;
    if (c.body.contains("assignee_id")) {
        auto who = text_field(c.body, "assignee_id");
        if (who && !who->empty()) {
            assignee = account_of_chat_id(*who);
            if (!assignee || !c.model.account(*assignee)) return error_reply(400, "No such person.");
        }
    }
    if (text) it.text = *text;
    if (status) it.status = *status;
    // Having the key is enough: when text_field yields no text, the note is cleared.
    if (c.body.contains("note")) it.note = text_field(c.body, "note");
    if (c.body.contains("assignee_id")) it.assignee = assignee;
    it.updated_at = now_rfc3339();
    it.updated_by = c.me->id;
    Reply rep = changed(c, 200, *l);
    // A new holder hears of the assignment alone, even if the text or status changed too. If a
    // task moves from account 7 to 9, then 9 is told it was assigned and 7, below, that it was
    // given to 9. An unchanged holder gets the change_text line.
    if (it.assignee && it.assignee != before.assignee)
        task_notice(c.model, l->room_id, c.me->id, it.assignee, c.me->name + " assigned you " + in_quotes(it.text),
                    rep.pushes);
    else if (it.assignee)
        task_notice(c.model, l->room_id, c.me->id, it.assignee, change_text(c.me->name, before, it), rep.pushes);
    // The one it was taken from hears of it too.
    if (before.assignee && before.assignee != it.assignee)
        task_notice(c.model, l->room_id, c.me->id, before.assignee,
                    c.me->name + " gave " + in_quotes(it.text) + " to " +
                        (it.assignee ? name_of(c.model, *it.assignee) : std::string("nobody")),
                    rep.pushes);
    // The entry's kind is the new status, which keeps it out of comment_count. Sending the status
    // the task already has adds no entry.
    if (it.status != was) {
        // The thread records the change; a stuck task's entry carries its note.
        std::string body = it.status == "blocked" ? it.note.value_or("") : "";
        c.model.task_comments.push_back(TaskComment{c.model.fresh_id(), it.id, c.me->id, body, it.status, it.updated_at});
        tell_room(c, rep, l->room_id,
                  json{{"type", "TaskCommentAdded"}, {"room_id", l->room_id},
                       {"comment", comment_json(c.model, c.model.task_comments.back())}});
    }
    return rep;
}

Reply delete_item(Call& c) {
    auto [l, i] = item_of(c);
    if (!l) return error_reply(404, "No such task.");
    // A full copy, since the erase destroys the item while its id, text and assignee are still
    // needed below.
    const TaskItem gone = l->items[i];
    l->items.erase(l->items.begin() + static_cast<std::ptrdiff_t>(i));
    std::erase_if(c.model.task_comments, [&](const TaskComment& k) { return k.item_id == gone.id; });
    // The whole list goes out because later tasks move up: after position 1 is deleted, the task
    // at 2 becomes 1.
    Reply rep = changed(c, 200, *l);
    task_notice(c.model, l->room_id, c.me->id, gone.assignee, c.me->name + " deleted " + in_quotes(gone.text), rep.pushes);
    return rep;
}

// Returns the whole thread in stored order, status entries included, unlike comment_count.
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
    json made = comment_json(c.model, c.model.task_comments.back());
    Reply rep = json_reply(201, made);
    // Pushes the comment alone, not the whole list. The notice below goes to the task's holder and
    // carries the full text.
    tell_room(c, rep, l->room_id, json{{"type", "TaskCommentAdded"}, {"room_id", l->room_id}, {"comment", made}});
    const TaskItem& it = l->items[i];
    task_notice(c.model, l->room_id, c.me->id, it.assignee,
                c.me->name + " commented on " + in_quotes(it.text) + ": " + *body, rep.pushes);
    return rep;
}

Reply delete_comment(Call& c) {
    auto id = int_param(c, "id");
    for (auto& k : c.model.task_comments) {
        if (!id || k.id != *id) continue;
        // The comment knows just its item, so the list is searched for. It stays null when the
        // caller is not in that room, which gives the same 404 as an unknown comment.
        const TaskList* list = nullptr;
        for (const auto& l : c.model.task_lists)
            for (const auto& it : l.items)
                if (it.id == k.item_id && may_use(c, l.room_id)) list = &l;
        if (!list) return error_reply(404, "No such comment.");
        if (k.author != c.me->id && !may_manage(c, *list))
            return error_reply(403, "Only the author, the list's creator, the room's owner or an administrator can delete this comment.");
        // Copied before the erase, which invalidates k and the loop over the store. The handler
        // must therefore return from here and not go on looping.
        const int32_t gone = k.id, item = k.item_id, room = list->room_id;
        std::erase_if(c.model.task_comments, [&](const TaskComment& x) { return x.id == gone; });
        Reply rep{204, "", ""};
        tell_room(c, rep, room,
                  json{{"type", "TaskCommentDeleted"}, {"room_id", room}, {"item_id", item}, {"comment_id", gone}});
        return rep;
    }
    return error_reply(404, "No such comment.");
}

}  // namespace

// The {id} means something different by path: a room under /rooms, a list under /tasks, an item
// under /task-items and a comment under /task-comments. Handlers that read c.body are registered
// with BodyKind::Json, the others with None.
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
