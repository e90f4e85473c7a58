// The task-list state of the open room: its lists as the service last gave
// them, the comments loaded per task, and what the task screens keep between
// frames (forms, unsent texts, confirmations, expansion, focus). The lists
// change only through the model operations below, when the service answers;
// nothing here talks to the network. Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "protocol/task_records.hpp"

namespace tarnwick::tasks {

// The typed texts that stay in their field until the service takes them, so
// that a refused send loses nothing: the new-list form (key 0), a list's
// "Add a task…" field (key: list id), a task's comment box (key: task id).
enum class Draft : std::uint8_t { NewList, AddTask, Comment };

struct Sending {
    Draft draft = Draft::Comment;
    std::int32_t key = 0;
    std::string text;  // the field's text as sent
    bool operator==(const Sending&) const = default;
};

struct Tasks {
    std::vector<protocol::TaskList> lists;  // of `room`, in the service's order
    std::unordered_set<std::int32_t> expanded;  // task ids whose detail shows
    // Loaded comments per task id; a task without an entry is not loaded.
    std::unordered_map<std::int32_t, std::vector<protocol::TaskComment>> comments;
    // Comments already counted in their task's count, as added and as
    // deleted: the reply to a post and the room's news of it both arrive.
    std::unordered_set<std::int32_t> counted_added;
    std::unordered_set<std::int32_t> counted_deleted;
    std::unordered_set<std::int32_t> comments_requested;
    std::optional<std::pair<std::int32_t, std::string>> stuck_note;  // task id, note
    std::optional<std::pair<std::int32_t, std::string>> editing;     // task id, text
    std::optional<std::pair<std::int32_t, std::string>> renaming;    // list id, title
    std::optional<std::pair<std::string, std::string>> new_list;     // title, tasks text
    std::unordered_map<std::int32_t, std::string> add_drafts;        // list id -> text
    std::unordered_map<std::int32_t, std::string> comment_drafts;    // task id -> text
    std::string assign_query;
    // Sends of typed texts not yet answered, by the number their answer
    // carries back (net's `ask`).
    std::unordered_map<std::uint64_t, Sending> sending;
    // Tasks whose comments could not be loaded: not "no comments", and asked
    // for again when the task is opened next.
    std::unordered_set<std::int32_t> comments_failed;

    std::optional<std::int32_t> room;        // the room this state belongs to
    std::optional<std::int32_t> loaded_for;  // room whose full load arrived
    std::optional<std::int32_t> confirm_list;
    std::optional<std::int32_t> confirm_task;
    std::optional<std::int32_t> confirm_comment;
    std::optional<std::int32_t> focus_list;
    // The widget id (the kit's 32-bit id) to give keyboard focus next frame.
    std::optional<std::uint32_t> pending_focus;
    // Kept across resets: an answer to a send made for the previous room
    // must not be taken for one made since.
    std::uint64_t next_ask = 1;

    bool operator==(const Tasks&) const = default;

    // Everything dropped; the state now belongs to `room_id`, not yet loaded.
    void reset_for(std::int32_t room_id);
    // A full load of a room's lists; another room's lists are dropped.
    void loaded(std::int32_t room_id, std::vector<protocol::TaskList> given);
    // One changed or new list; forms of tasks that are gone are closed.
    void store(std::int32_t room_id, protocol::TaskList list);
    // A deleted list, with its confirmation and rename field.
    void remove(std::int32_t room_id, std::int32_t list_id);
    void comments_loaded(std::int32_t item_id, std::vector<protocol::TaskComment> given);
    // The task of the open room's lists with this id, if any.
    protocol::TaskItem* item(std::int32_t item_id);
    // Kept only for a loaded task and only once per comment id; the task's
    // count of written comments follows each post and delete.
    void comment_added(protocol::TaskComment comment);
    void comment_deleted(std::int32_t item_id, std::int32_t comment_id);
    // The comments of a task could not be loaded; what was loaded stays.
    void comments_unavailable(std::int32_t item_id);

    // A typed text goes out: returns the number its answer will carry.
    std::uint64_t send_draft(Draft draft, std::int32_t key, std::string text);
    // A send of this field is under way (its text is not sent again).
    bool is_sending(Draft draft, std::int32_t key) const;
    // The service took the send: the field empties unless it was changed
    // since (the new-list form closes). Unknown numbers are ignored.
    void draft_taken(std::uint64_t ask);
    // The service refused it: the text stays as typed.
    void draft_refused(std::uint64_t ask);
};

// The new-list form's two texts as one, the way a send of it is remembered.
std::string new_list_text(const std::pair<std::string, std::string>& form);

}  // namespace tarnwick::tasks
