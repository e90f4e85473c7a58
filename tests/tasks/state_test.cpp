// The task-list state's model operations: the room guard on list changes,
// pruning of forms after a store, and the comment bookkeeping.
#include "tasks/state.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace tarnwick::tasks {
namespace {

// Each task gets the list's id as its list_id and a text made from its own id, such as "task 10";
// comment counts keep their default.
protocol::TaskList list(std::int32_t id, std::int32_t room, std::vector<std::int32_t> items, std::string title = "t") {
    protocol::TaskList l;
    l.id = id;
    l.room_id = room;
    l.title = std::move(title);
    for (auto i : items) {
        protocol::TaskItem item;
        item.id = i;
        item.list_id = id;
        item.text = "task " + std::to_string(i);
        l.items.push_back(item);
    }
    return l;
}

// The kind "comment" marks a written comment. Tests that need a status change overwrite it with
// "done" or "open".
protocol::TaskComment comment(std::int32_t id, std::int32_t item, std::string body = "hi") {
    protocol::TaskComment c;
    c.id = id;
    c.item_id = item;
    c.body = std::move(body);
    c.kind = "comment";
    return c;
}

// Keeps the order of the lists, so comparing the result checks positions as well as membership.
std::vector<std::int32_t> ids(const Tasks& t) {
    std::vector<std::int32_t> out;
    for (const auto& l : t.lists) out.push_back(l.id);
    return out;
}

// Room 7 with lists 1 (tasks 10, 11) and 2 (task 20), loaded, with forms open.
Tasks busy_room() {
    Tasks t;
    t.reset_for(7);
    t.loaded(7, {list(1, 7, {10, 11}), list(2, 7, {20})});
    t.expanded = {10, 11, 20};
    // The open forms are split on purpose: the stuck note, the edit and confirm_task point at task
    // 11 in list 1, while renaming and confirm_list point at list 2. A test can then tell which
    // list or task an operation cleaned up after.
    t.stuck_note = {{11, "waiting on parts"}};
    t.editing = {{11, "new text"}};
    t.renaming = {{2, "renamed"}};
    t.confirm_list = 2;
    t.confirm_task = 11;
    t.comment_drafts[11] = "unsent";
    t.add_drafts[1] = "draft";
    // Only task 11 has a loaded thread, holding comment 100. Tasks 10 and 20 have no entry, which
    // stands for "not loaded" in the tests below.
    t.comments[11] = {comment(100, 11)};
    return t;
}

// Each operation names room 8 and runs twice: on a state in room 7, which has to stay as it was,
// and on a state that has no room yet.
TEST(TaskState, ListChangesForAnotherRoomOrBeforeAnyRoomChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(Tasks&)> op;
    };
    const Case cases[] = {
        {"loaded", [](Tasks& t) { t.loaded(8, {list(5, 8, {50})}); }},
        {"loaded empty", [](Tasks& t) { t.loaded(8, {}); }},
        {"store new", [](Tasks& t) { t.store(8, list(5, 8, {50})); }},
        {"store same id", [](Tasks& t) { t.store(8, list(1, 8, {})); }},
        {"remove", [](Tasks& t) { t.remove(8, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tasks t = busy_room();
        c.op(t);
        EXPECT_EQ(ids(t), (std::vector<std::int32_t>{1, 2}));
        // Catches a store that matches on the list id alone: list 1 offered for room 8 has no
        // tasks, while room 7's list 1 keeps 10 and 11.
        EXPECT_EQ(t.lists[0].items.size(), 2u);
        EXPECT_EQ(t.loaded_for, 7);
        EXPECT_EQ(t.expanded.size(), 3u);
        EXPECT_TRUE(t.stuck_note && t.editing && t.renaming && t.confirm_list);

        Tasks fresh;  // no room yet: everything is ignored
        c.op(fresh);
        EXPECT_TRUE(fresh.lists.empty());
        EXPECT_FALSE(fresh.loaded_for);
    }
}

// A full load swaps the lists wholesale, and an empty answer is still an answer. Forms and
// expanded marks survive even though their tasks are now in no list; only store() prunes them.
TEST(TaskState, LoadedReplacesListsAndMarksEvenWhenEmptyWithoutPruning) {
    Tasks t = busy_room();
    t.loaded(7, {});
    EXPECT_TRUE(t.lists.empty());
    EXPECT_EQ(t.loaded_for, 7);
    // Nothing is pruned by a full load.
    EXPECT_EQ(t.expanded.size(), 3u);
    EXPECT_TRUE(t.stuck_note && t.editing);
    EXPECT_EQ(t.comments.count(11), 1u);
}

TEST(TaskState, StoreReplacesInPlaceOrAppendsThenPrunesFormsOfVanishedTasks) {
    struct Case {
        const char* what;
        protocol::TaskList stored;
        std::vector<std::int32_t> order;
        std::unordered_set<std::int32_t> expanded;
        bool stuck_and_editing_open;
    };
    // In the first case the stored list 1 lacks task 11, so expanded goes from {10, 11, 20} to
    // {10, 20} and the note and edit on 11 close. In the last, list 2 gains 11 while list 1 still
    // has it, so nothing is pruned. A known id keeps its place and a new one goes to the end.
    const Case cases[] = {
        {"same list, task 11 deleted", list(1, 7, {10}, "renamed"), {1, 2}, {10, 20}, false},
        {"same list, all tasks kept", list(1, 7, {10, 11}), {1, 2}, {10, 11, 20}, true},
        {"new list by someone else", list(3, 7, {30}), {1, 2, 3}, {10, 11, 20}, true},
        {"task moved to another list", list(2, 7, {20, 11}), {1, 2}, {10, 11, 20}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tasks t = busy_room();
        t.store(7, c.stored);
        EXPECT_EQ(ids(t), c.order);
        EXPECT_EQ(t.expanded, c.expanded);
        EXPECT_EQ(t.stuck_note.has_value(), c.stuck_and_editing_open);
        EXPECT_EQ(t.editing.has_value(), c.stuck_and_editing_open);
        // Left alone by a store whatever happened.
        EXPECT_EQ(t.comments.count(11), 1u);
        EXPECT_EQ(t.comment_drafts.at(11), "unsent");
        // This holds in the first case too, where task 11 is gone: pruning covers expanded,
        // stuck_note and editing, not the delete confirmation.
        EXPECT_EQ(t.confirm_task, 11);
        EXPECT_TRUE(t.renaming && t.confirm_list);
    }
    // The table compares ids only, so the new title is checked separately to show that the
    // contents were replaced too.
    Tasks t = busy_room();
    t.store(7, list(1, 7, {10}, "renamed"));
    EXPECT_EQ(t.lists[0].title, "renamed");
}

TEST(TaskState, RemoveClearsOnlyWhatReferredToThatList) {
    struct Case {
        std::int32_t list_id;
        std::vector<std::int32_t> order;
        bool confirm_and_rename_left;
    };
    // List 2 owns the open rename and confirmation, so only its removal closes them. List 9 does
    // not exist, and removing it changes nothing.
    const Case cases[] = {{2, {1}, false}, {1, {2}, true}, {9, {1, 2}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list_id);
        Tasks t = busy_room();
        t.remove(7, c.list_id);
        EXPECT_EQ(ids(t), c.order);
        EXPECT_EQ(t.confirm_list.has_value(), c.confirm_and_rename_left);
        EXPECT_EQ(t.renaming.has_value(), c.confirm_and_rename_left);
        // Removing a list does not prune: its tasks stay in expanded, unlike tasks that vanish
        // through store().
        EXPECT_EQ(t.expanded.size(), 3u);
    }
}

TEST(TaskState, ResetForForgetsEverythingAndChangesRoom) {
    Tasks t = busy_room();
    // These are fields busy_room() leaves empty; without values in them, the checks after the
    // reset would pass even if it skipped them.
    t.new_list = {{"title", "a\nb"}};
    t.assign_query = "al";
    t.comments_requested = {20};
    t.focus_list = 1;
    t.pending_focus = 42;
    t.reset_for(9);
    EXPECT_EQ(t.room, 9);
    EXPECT_FALSE(t.loaded_for);
    EXPECT_TRUE(t.lists.empty() && t.expanded.empty() && t.comments.empty() && t.comments_requested.empty());
    EXPECT_TRUE(t.add_drafts.empty() && t.comment_drafts.empty() && t.assign_query.empty());
    EXPECT_FALSE(t.stuck_note || t.editing || t.renaming || t.new_list || t.confirm_list || t.confirm_task ||
                 t.confirm_comment || t.focus_list || t.pending_focus);
    // Lists of the old room are now refused.
    t.store(7, list(1, 7, {10}));
    // The state is now in room 9, so a late answer for room 7 fails the same room guard as any
    // other foreign list.
    EXPECT_TRUE(t.lists.empty());
}

TEST(TaskState, CommentsLoadedReplacesAndEndsTheWait) {
    Tasks t = busy_room();
    t.comments_requested = {11, 20};
    // Comments 200 and 201 take the place of 100, giving two entries rather than three. Only task
    // 11's wait ends; the request for 20 is still open.
    t.comments_loaded(11, {comment(200, 11), comment(201, 11)});
    ASSERT_EQ(t.comments.at(11).size(), 2u);
    EXPECT_EQ(t.comments.at(11)[0].id, 200);
    EXPECT_EQ(t.comments_requested, (std::unordered_set<std::int32_t>{20}));
    // No room test: filed by task id alone.
    t.comments_loaded(999, {});
    // Task 999 is in no list, and its thread is empty, yet it gets an entry: an empty entry means
    // loaded without comments, a missing one means not loaded.
    EXPECT_TRUE(t.comments.contains(999));
}

// A new comment joins only a thread that is already there. Creating an entry for task 20 would
// make one comment pass for its whole loaded thread.
TEST(TaskState, CommentAddedOnlyForLoadedTasksAndOncePerId) {
    struct Case {
        const char* what;
        protocol::TaskComment c;
        std::size_t on_11;  // comments of task 11 afterwards
        bool task_20_loaded;
    };
    const Case cases[] = {
        {"loaded task appends", comment(101, 11), 2, false},
        {"same id twice kept once", comment(100, 11, "again"), 1, false},
        {"task never loaded", comment(300, 20), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tasks t = busy_room();
        t.comment_added(c.c);
        EXPECT_EQ(t.comments.at(11).size(), c.on_11);
        EXPECT_EQ(t.comments.contains(20), c.task_20_loaded);
        // Comment 100 came again with the body "again"; the first copy is kept and not
        // overwritten.
        EXPECT_EQ(t.comments.at(11)[0].body, "hi");
    }
}

// Deleting works on two things separately: the comment in its thread, if loaded, and the open
// confirmation, if it names the same comment id.
TEST(TaskState, CommentDeletedRemovesAndClearsItsConfirmationEvenWhenNotLoaded) {
    Tasks t = busy_room();
    t.comments[11].push_back(comment(101, 11));
    t.confirm_comment = 100;
    t.comment_deleted(11, 100);
    ASSERT_EQ(t.comments.at(11).size(), 1u);
    EXPECT_EQ(t.comments.at(11)[0].id, 101);
    EXPECT_FALSE(t.confirm_comment);

    t.confirm_comment = 555;
    t.comment_deleted(20, 555);  // task 20 never loaded
    EXPECT_FALSE(t.confirm_comment);
    // The delete must not create an empty thread on the way, or task 20 would look loaded.
    EXPECT_FALSE(t.comments.contains(20));

    t.confirm_comment = 101;
    t.comment_deleted(11, 7);  // another comment: the confirmation stays
    EXPECT_EQ(t.confirm_comment, 101);
    EXPECT_EQ(t.comments.at(11).size(), 1u);
}

// "N comments" follows every post and delete, each counted once though the
// reply and the room's news of it both arrive, and counts written comments
// only: the status changes in the thread are not comments.
TEST(TaskState, TheCommentCountFollowsPostsAndDeletesOfWrittenComments) {
    // Starts from a bare state instead of busy_room(), so no thread is loaded and the first half
    // exercises counting without one.
    Tasks t;
    t.reset_for(7);
    t.loaded(7, {list(1, 7, {10, 11})});
    auto count = [&](std::int32_t id) { return t.item(id)->comment_count; };
    t.lists[0].items[0].comment_count = 1;  // as the service last counted

    t.comment_added(comment(100, 10));  // the post's reply
    // There is no loaded thread to find comment 100 in, so the repeat has to be recognised some
    // other way: the count goes from 1 to 2, not 3.
    t.comment_added(comment(100, 10));  // the room's news of it
    EXPECT_EQ(count(10), 2);
    protocol::TaskComment done = comment(101, 10);
    done.kind = "done";
    t.comment_added(done);
    EXPECT_EQ(count(10), 2) << "a status change counted as a comment";
    t.comment_deleted(10, 100);
    // The delete arrives twice as well, and only the first lowers the count, from 2 to 1.
    t.comment_deleted(10, 100);
    EXPECT_EQ(count(10), 1);
    t.comment_deleted(11, 555);
    EXPECT_EQ(count(11), 0) << "below nothing";

    // The thread itself, once loaded, is the last word.
    protocol::TaskComment reopened = comment(102, 11);
    reopened.kind = "open";
    // Of the three entries 103 and 104 are written comments and 102 is a status change, so the
    // count becomes 2 whatever it was before.
    t.comments_loaded(11, {comment(103, 11), reopened, comment(104, 11)});
    EXPECT_EQ(count(11), 2);
    // 103 is already in the loaded thread and adds nothing, while 105 below is new and raises the
    // count to 3.
    t.comment_added(comment(103, 11));
    EXPECT_EQ(count(11), 2) << "a comment of the loaded thread counted again";
    t.comment_added(comment(105, 11));
    EXPECT_EQ(count(11), 3);
}

// A typed text stays in its field until the service takes it; a refusal
// leaves it as typed, and a text changed meanwhile is not wiped.
TEST(TaskState, TypedTextsStayUntilTheServiceTakesThem) {
    struct Case {
        const char* what;
        bool accepted;
        bool edited_meanwhile;
        const char* left;  // what the comment box holds afterwards
    };
    const Case cases[] = {
        {"taken", true, false, ""},
        {"refused", false, false, "unsent"},
        {"taken after the text changed", true, true, "unsent, and more"},
        {"refused after the text changed", false, true, "unsent, and more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tasks t = busy_room();
        // send_draft() gets the text as sent and returns a number that the answer must quote. When
        // the answer comes, the field is emptied only if it still holds that text: "unsent" is
        // cleared, "unsent, and more" stays.
        const std::uint64_t ask = t.send_draft(Draft::Comment, 11, t.comment_drafts[11]);
        EXPECT_TRUE(t.is_sending(Draft::Comment, 11));
        // A send is tracked by kind and id together, so neither another task's comment box nor
        // another kind of field with the same id counts as sending.
        EXPECT_FALSE(t.is_sending(Draft::Comment, 10));
        EXPECT_FALSE(t.is_sending(Draft::AddTask, 11));
        if (c.edited_meanwhile) t.comment_drafts[11] += ", and more";
        if (c.accepted) t.draft_taken(ask);
        else t.draft_refused(ask);
        EXPECT_EQ(t.comment_drafts[11], c.left);
        // Taken or refused, the answer ends the sending state, even where the text stays in the
        // field.
        EXPECT_FALSE(t.is_sending(Draft::Comment, 11));
    }
}

TEST(TaskState, TheNewListFormClosesOnlyWhenItsOwnSendIsTaken) {
    Tasks t = busy_room();
    t.new_list = {{"Trip", "tent\nstove"}};
    // A list not yet created has no id, so 0 is passed. The form has two fields, and
    // new_list_text() turns them into the one text that is sent.
    const std::uint64_t ask = t.send_draft(Draft::NewList, 0, new_list_text(*t.new_list));
    // The same text busy_room() put into list 1's add field, so the answer to this send finds it
    // unchanged and empties it.
    const std::uint64_t add = t.send_draft(Draft::AddTask, 1, "draft");
    t.draft_taken(ask + 100);  // an answer this state never asked for
    EXPECT_TRUE(t.new_list);
    t.draft_taken(add);
    EXPECT_EQ(t.add_drafts[1], "");
    EXPECT_TRUE(t.new_list) << "another field's answer closed the form";
    t.draft_taken(ask);
    EXPECT_FALSE(t.new_list);
}

TEST(TaskState, AnswersToSendsMadeBeforeAResetAreNotTakenForLaterOnes) {
    Tasks t = busy_room();
    const std::uint64_t old = t.send_draft(Draft::Comment, 11, "unsent");
    // The reset goes to the same room, so the room cannot tell old answers from new ones; only the
    // send's number can. Numbering must therefore not start over at a reset.
    t.reset_for(7);
    t.comment_drafts[11] = "typed after";
    const std::uint64_t fresh = t.send_draft(Draft::Comment, 11, "typed after");
    EXPECT_NE(fresh, old);
    t.draft_taken(old);
    EXPECT_EQ(t.comment_drafts[11], "typed after");
    // The field check above would pass on the text alone, since "unsent" differs from "typed
    // after". That the new send is still pending shows the old answer was ignored altogether.
    EXPECT_TRUE(t.is_sending(Draft::Comment, 11));
}

TEST(TaskState, AFailedCommentsLoadIsNeitherLoadedNorPending) {
    Tasks t = busy_room();
    t.comments_requested = {11, 20};
    // Task 20 has no earlier thread, so it moves from requested to failed and gets no entry in
    // comments.
    t.comments_unavailable(20);
    EXPECT_FALSE(t.comments.contains(20)) << "taken for a task without comments";
    EXPECT_FALSE(t.comments_requested.contains(20));
    EXPECT_TRUE(t.comments_failed.contains(20));
    // A reload that fails keeps what was loaded before.
    t.comments_unavailable(11);
    // Task 11 still has comment 100 from before, so it stays loaded and is not marked failed.
    EXPECT_EQ(t.comments.at(11).size(), 1u);
    EXPECT_FALSE(t.comments_failed.contains(11));
    // A later load that succeeds takes the failure mark off again.
    t.comments_loaded(20, {comment(200, 20)});
    EXPECT_FALSE(t.comments_failed.contains(20));
}

}  // namespace
}  // namespace tarnwick::tasks
