// The model operations of the task-list state.
#include "tasks/state.hpp"

#include <algorithm>

namespace tarnwick::tasks {

void Tasks::reset_for(std::int32_t room_id) {
    // With asks 1 and 2 still out, the new state numbers its sends from 3, so a late answer to 2
    // finds no entry in sending.
    const std::uint64_t ask = next_ask;
    *this = Tasks{};
    room = room_id;
    next_ask = ask;
}

void Tasks::loaded(std::int32_t room_id, std::vector<protocol::TaskList> given) {
    // An answer for a room that was left in the meantime changes nothing; store and remove hold to
    // the same rule.
    if (room != room_id) return;
    // Forms of tasks that vanished stay until the next store or reset.
    lists = std::move(given);
    loaded_for = room_id;
}

void Tasks::store(std::int32_t room_id, protocol::TaskList list) {
    if (room != room_id) return;
    auto same = std::find_if(lists.begin(), lists.end(), [&](const auto& l) { return l.id == list.id; });
    if (same != lists.end()) *same = std::move(list);
    else lists.push_back(std::move(list));

    // Task ids are gathered over all lists, not just the stored one, because expansion and the two
    // forms know a task by its id alone and may belong to another list.
    std::unordered_set<std::int32_t> alive;
    for (const auto& l : lists)
        for (const auto& item : l.items) alive.insert(item.id);
    std::erase_if(expanded, [&](std::int32_t id) { return !alive.contains(id); });
    if (stuck_note && !alive.contains(stuck_note->first)) stuck_note.reset();
    if (editing && !alive.contains(editing->first)) editing.reset();
}

void Tasks::remove(std::int32_t room_id, std::int32_t list_id) {
    if (room != room_id) return;
    std::erase_if(lists, [&](const auto& l) { return l.id == list_id; });
    // An empty optional never equals an id, so this needs no check of its own.
    if (confirm_list == list_id) confirm_list.reset();
    if (renaming && renaming->first == list_id) renaming.reset();
}

namespace {

// Status changes travel as entries of the thread too; only written ones count.
bool written(const protocol::TaskComment& c) { return c.kind == "comment"; }

}  // namespace

protocol::TaskItem* Tasks::item(std::int32_t item_id) {
    for (auto& l : lists)
        for (auto& it : l.items)
            if (it.id == item_id) return &it;
    return nullptr;
}

void Tasks::comments_loaded(std::int32_t item_id, std::vector<protocol::TaskComment> given) {
    comments_requested.erase(item_id);
    comments_failed.erase(item_id);
    // The whole thread is the best word on its count.
    if (auto* task = item(item_id)) task->comment_count = std::count_if(given.begin(), given.end(), written);
    // An empty thread is stored as well: the entry itself is what marks the task as loaded.
    comments[item_id] = std::move(given);
}

// Can be called twice for one comment. Say comment 7 arrives for a loaded task: the first call
// counts and appends it, the second finds it held and stops. When the thread is not loaded,
// counted_added alone keeps the second call from counting.
void Tasks::comment_added(protocol::TaskComment comment) {
    auto it = comments.find(comment.item_id);
    const bool held_already =
        it != comments.end() &&
        std::any_of(it->second.begin(), it->second.end(), [&](const auto& c) { return c.id == comment.id; });
    if (written(comment) && !held_already && counted_added.insert(comment.id).second)
        if (auto* task = item(comment.item_id)) task->comment_count += 1;
    // No entry is made for a task that is not loaded, or its single comment would pass for the
    // whole thread.
    if (it == comments.end() || held_already) return;
    it->second.push_back(std::move(comment));
}

// A repeated deletion finds its id in counted_deleted and leaves the count alone, which also stops
// at zero. The id is recorded even when the task is not found.
void Tasks::comment_deleted(std::int32_t item_id, std::int32_t comment_id) {
    // Only written comments can be deleted.
    if (counted_deleted.insert(comment_id).second)
        if (auto* task = item(item_id); task && task->comment_count > 0) task->comment_count -= 1;
    if (auto it = comments.find(item_id); it != comments.end())
        std::erase_if(it->second, [&](const auto& c) { return c.id == comment_id; });
    if (confirm_comment == comment_id) confirm_comment.reset();
}

void Tasks::comments_unavailable(std::int32_t item_id) {
    comments_requested.erase(item_id);
    // A thread that is already loaded outweighs a failed reload, so the task is not marked as
    // failed.
    if (!comments.contains(item_id)) comments_failed.insert(item_id);
}

std::uint64_t Tasks::send_draft(Draft draft, std::int32_t key, std::string text) {
    const std::uint64_t ask = next_ask++;
    sending[ask] = Sending{draft, key, std::move(text)};
    return ask;
}

bool Tasks::is_sending(Draft draft, std::int32_t key) const {
    return std::any_of(sending.begin(), sending.end(),
                       [&](const auto& s) { return s.second.draft == draft && s.second.key == key; });
}

void Tasks::draft_taken(std::uint64_t ask) {
    auto it = sending.find(ask);
    if (it == sending.end()) return;
    // Moved out before the erase, which destroys the entry; from then on is_sending no longer sees
    // this send.
    const Sending s = std::move(it->second);
    sending.erase(it);
    switch (s.draft) {
    case Draft::NewList:
        // The field is compared with the text as sent: if "Milk" went out and the field now reads
        // "Milk, eggs", the newer text stays. The same test guards the other two drafts.
        if (new_list && new_list_text(*new_list) == s.text) new_list.reset();
        break;
    case Draft::AddTask:
        if (auto d = add_drafts.find(s.key); d != add_drafts.end() && d->second == s.text) d->second.clear();
        break;
    case Draft::Comment:
        if (auto d = comment_drafts.find(s.key); d != comment_drafts.end() && d->second == s.text) d->second.clear();
        break;
    }
}

void Tasks::draft_refused(std::uint64_t ask) { sending.erase(ask); }

// The zero character keeps the border between the two texts: "ab" with "c" and "a" with "bc" give
// different results.
std::string new_list_text(const std::pair<std::string, std::string>& form) { return form.first + '\0' + form.second; }

}  // namespace tarnwick::tasks
