// Task lists on the service: a new list's line in its room, every change
// pushed to the room's members, and who may rename, delete and remove
// comments.
#include "account_routes.hpp"
#include "fixture.hpp"

namespace {

using namespace fixture;
using test_client::call;

// Tests change things over HTTP through as() and watch the effect on another user's live
// connection from joined(), so one user's request is checked by what a second user receives. All
// three accounts are in room 1 before a test starts.
class TaskListsTest : public ServiceTest {
protected:
    // The base class has to run first, as svc is used right after it.
    void SetUp() override {
        ServiceTest::SetUp();
        // Room 1 is Ada's; Brook and Cyrus are members, Cyrus owns nothing.
        svc->with_model([](local_service::Model& m) { m.room(1)->members.insert({2, 3}); });
    }
    // Signs the user in anew for each request, so a test can switch between users from one line to
    // the next without holding tokens.
    test_client::Answer as(const std::string& who, const std::string& method, const std::string& target,
                           const std::string& body = "") {
        return call(port, method, target, body, {{"Authorization", "Bearer " + svc->sign_in(who)}});
    }
    // A list made by `who` in room 1 with two tasks; its id and first task's id.
    std::pair<int, int> made_by(const std::string& who) {
        auto made = as(who, "POST", "/rooms/1/tasks", R"({"items": ["Pack", "Drive"], "title": "Trip"})");
        // An EXPECT and not an ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_EQ(made.status, 201u) << made.body;
        json l = made.body_json();
        // The first task is "Pack". The list starts with two tasks, and the counts in the tests
        // below build on that.
        return {l["id"].get<int>(), l["items"][0]["id"].get<int>()};
    }
};

TEST_F(TaskListsTest, ANewListIsPostedInItsRoomAndPushedToTheMembers) {
    // Brook connects before the list is made, since a push goes only to connections open at that
    // moment.
    auto brook = joined("brook");
    auto [list, task] = made_by("ada");
    auto changed = brook->next_of("TaskListChanged");
    ASSERT_TRUE(changed);
    EXPECT_EQ((*changed)["room_id"], 1);
    EXPECT_EQ((*changed)["list"]["title"], "Trip");
    // next_of drops messages of other types while it searches. Reading TaskListChanged first and
    // TaskListPosted second therefore also fixes the order in which they must arrive.
    auto posted = brook->next_of("TaskListPosted");
    ASSERT_TRUE(posted) << "the room's conversation does not hear of the list";
    EXPECT_EQ((*posted)["entry"]["msg_type"], "tasks");
    EXPECT_EQ((*posted)["entry"]["task_list_id"], list);
    EXPECT_EQ((*posted)["entry"]["message"], "Trip");
    // On the live side a user is named by "db-" and the account id, so Ada, account 1, is "db-1".
    EXPECT_EQ((*posted)["entry"]["sender_id"], "db-1");

    // The line stays in the room's history, for those who open it later.
    brook->send({{"type", "JoinRoom"}, {"room_id", 1}});
    auto history = brook->next_of("RoomHistory");
    ASSERT_TRUE(history);
    // The newest line comes last in the history, so the list's line has to be at the back.
    const json& last = (*history)["messages"].back();
    EXPECT_EQ(last["msg_type"], "tasks");
    EXPECT_EQ(last["task_list_id"], list);
    (void)task;
}

// Takes one list through its whole life, with Ada making each change and Brook reading the push
// for it. Brook connects only after the list is made, so his first TaskListChanged is the one for
// the added task and not the one for the new list.
TEST_F(TaskListsTest, EveryChangeReachesTheRoomsMembers) {
    auto [list, task] = made_by("ada");
    auto brook = joined("brook");
    const std::string l = std::to_string(list), t = std::to_string(task);

    ASSERT_EQ(as("ada", "POST", "/tasks/" + l + "/items", R"({"text": "Swim"})").status, 201u);
    auto added = brook->next_of("TaskListChanged");
    ASSERT_TRUE(added);
    // "Pack" and "Drive" from made_by plus "Swim" make three.
    EXPECT_EQ((*added)["list"]["items"].size(), 3u);

    // One request changes two things: the task itself, and its thread, which gets an entry with
    // the new status as its kind and the note as its body. Brook hears of the list first and of
    // the entry second.
    ASSERT_EQ(as("ada", "PATCH", "/task-items/" + t, R"({"note": "No car", "status": "blocked"})").status, 200u);
    auto stuck = brook->next_of("TaskListChanged");
    ASSERT_TRUE(stuck);
    EXPECT_EQ((*stuck)["list"]["items"][0]["status"], "blocked");
    auto entry = brook->next_of("TaskCommentAdded");
    ASSERT_TRUE(entry) << "the status change is not recorded in the task's thread";
    EXPECT_EQ((*entry)["comment"]["kind"], "blocked");
    EXPECT_EQ((*entry)["comment"]["body"], "No car");

    auto posted = as("ada", "POST", "/task-items/" + t + "/comments", R"({"body": "Hire one?"})");
    ASSERT_EQ(posted.status, 201u);
    auto comment = brook->next_of("TaskCommentAdded");
    ASSERT_TRUE(comment);
    EXPECT_EQ((*comment)["comment"]["body"], "Hire one?");
    // The id comes from the answer to the post, as the delete path needs it.
    const std::string c = std::to_string(posted.body_json()["id"].get<int>());
    ASSERT_EQ(as("ada", "DELETE", "/task-comments/" + c).status, 204u);
    auto uncommented = brook->next_of("TaskCommentDeleted");
    ASSERT_TRUE(uncommented);
    EXPECT_EQ((*uncommented)["item_id"], task);

    // Removing a task answers 200, where removing a comment or a whole list answers 204 with no
    // content.
    ASSERT_EQ(as("ada", "DELETE", "/task-items/" + t).status, 200u);
    auto fewer = brook->next_of("TaskListChanged");
    ASSERT_TRUE(fewer);
    // Three tasks less the deleted one; the push carries the list as it now stands.
    EXPECT_EQ((*fewer)["list"]["items"].size(), 2u);

    ASSERT_EQ(as("ada", "DELETE", "/tasks/" + l).status, 204u);
    auto gone = brook->next_of("TaskListDeleted");
    ASSERT_TRUE(gone);
    // With the list gone, the push names it by id only.
    EXPECT_EQ((*gone)["list_id"], list);
}

// Sets the three ways to manage a list apart from plain membership. The loop checks a member, the
// creator, and Ada, who is owner and administrator at once; the part after it takes Ada's two
// rights away so that ownership is tested alone.
TEST_F(TaskListsTest, OnlyTheCreatorTheOwnerAndAdministratorsManageAList) {
    // Ada owns the room and is an administrator; Brook makes the lists;
    // Cyrus is only a member. Everyone may tick and add.
    struct Case {
        const char* who;
        bool manages;
    };
    for (const Case& k : {Case{"cyrus", false}, Case{"brook", true}, Case{"ada", true}}) {
        SCOPED_TRACE(k.who);
        // Each user needs a new list, because those who manage it delete it at the end of their
        // turn.
        auto [list, task] = made_by("brook");
        const std::string l = std::to_string(list), t = std::to_string(task);
        EXPECT_EQ(as(k.who, "PATCH", "/task-items/" + t, R"({"status": "done"})").status, 200u);
        EXPECT_EQ(as(k.who, "POST", "/tasks/" + l + "/items", R"({"text": "More"})").status, 201u);
        auto renamed = as(k.who, "PATCH", "/tasks/" + l, R"({"title": "Renamed"})");
        // Cyrus gets 403 and not 404: as a member he may see the list, he just may not manage it.
        EXPECT_EQ(renamed.status, k.manages ? 200u : 403u) << renamed.body;
        auto deleted = as(k.who, "DELETE", "/tasks/" + l);
        EXPECT_EQ(deleted.status, k.manages ? 204u : 403u) << deleted.body;
    }
    // Ada loses the administrator role and the room in one step, and Cyrus becomes its owner.
    // Brook still makes the list, so Cyrus's right can only come from owning the room.
    svc->with_model([](local_service::Model& m) { m.account(1)->role = "user"; m.room(1)->owner_id = 3; });
    auto [list, task] = made_by("brook");
    EXPECT_EQ(as("cyrus", "PATCH", "/tasks/" + std::to_string(list), R"({"title": "Mine now"})").status, 200u)
        << "the room's owner may rename";
    EXPECT_EQ(as("ada", "PATCH", "/tasks/" + std::to_string(list), R"({"title": "No"})").status, 403u)
        << "a former administrator who owns nothing may not";
    (void)task;
}

// Brook made the list and Ada owns the room. Cyrus may delete his own comment but not Brook's,
// while Brook and Ada may each delete one written by Cyrus.
TEST_F(TaskListsTest, CommentsGoByTheirAuthorOrThoseWhoManageTheList) {
    auto [list, task] = made_by("brook");
    const std::string on = "/task-items/" + std::to_string(task) + "/comments";
    // Posts a new comment and gives its id as text for the delete path. Each check needs its own
    // comment, since a deleted one cannot serve again.
    auto comment_by = [&](const std::string& who) {
        return std::to_string(as(who, "POST", on, R"({"body": "hi"})").body_json()["id"].get<int>());
    };
    EXPECT_EQ(as("cyrus", "DELETE", "/task-comments/" + comment_by("brook")).status, 403u);
    EXPECT_EQ(as("cyrus", "DELETE", "/task-comments/" + comment_by("cyrus")).status, 204u);
    EXPECT_EQ(as("brook", "DELETE", "/task-comments/" + comment_by("cyrus")).status, 204u) << "the list's creator";
    EXPECT_EQ(as("ada", "DELETE", "/task-comments/" + comment_by("cyrus")).status, 204u) << "the room's owner";
    (void)list;
}

// A task's count is of written comments; its status changes are not.
TEST_F(TaskListsTest, TheCommentCountCountsWrittenCommentsOnly) {
    auto [list, task] = made_by("ada");
    const std::string t = std::to_string(task);
    // The status change puts an entry in the thread and the next request adds a written comment.
    // The thread then holds two entries while the count stays at 1.
    ASSERT_EQ(as("ada", "PATCH", "/task-items/" + t, R"({"status": "done"})").status, 200u);
    ASSERT_EQ(as("ada", "POST", "/task-items/" + t + "/comments", R"({"body": "hi"})").status, 201u);
    auto lists = as("ada", "GET", "/rooms/1/tasks").body_json();
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists[0]["items"][0]["comment_count"], 1) << lists[0]["items"][0];
    EXPECT_EQ(as("ada", "GET", "/task-items/" + t + "/comments").body_json().size(), 2u) << "the thread holds both";
    (void)list;
}

// What a deleted account wrote or was given stays, under "Deleted user".
TEST_F(TaskListsTest, ADeletedAccountIsNamedDeletedUser) {
    auto [list, task] = made_by("ada");
    const std::string t = std::to_string(task);
    // Brook leaves three traces before his account goes: a task given to him, a comment, and a
    // chat line further down. Each is looked up again after the removal.
    ASSERT_EQ(as("ada", "PATCH", "/task-items/" + t, R"({"assignee_id": "db-2"})").status, 200u);
    ASSERT_EQ(as("brook", "POST", "/task-items/" + t + "/comments", R"({"body": "on it"})").status, 201u);
    auto brook = joined("brook");
    brook->send({{"type", "JoinRoom"}, {"room_id", 1}});
    // Chat carries no room id and goes to the room the connection has joined, so the join has to
    // be answered before the message is sent.
    ASSERT_TRUE(brook->next_of("RoomHistory"));
    brook->send({{"type", "Chat"}, {"message", "bye"}});
    // Waiting for his own message to come back makes sure the line was handled before the account
    // is removed; otherwise the two could overlap.
    ASSERT_TRUE(brook->next_of("UserChat"));
    svc->with_model([](local_service::Model& m) { local_service::remove_account(m, 2); });

    auto lists = as("ada", "GET", "/rooms/1/tasks").body_json();
    EXPECT_EQ(lists[0]["items"][0]["assignee_name"], "Deleted user") << lists[0]["items"][0];
    auto thread = as("ada", "GET", "/task-items/" + t + "/comments").body_json();
    // Only Brook's comment is in the thread: assigning a task writes no entry, unlike a change of
    // status.
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_EQ(thread[0]["user_name"], "Deleted user");
    auto ada = joined("ada");
    ada->send({{"type", "JoinRoom"}, {"room_id", 1}});
    auto history = ada->next_of("RoomHistory");
    ASSERT_TRUE(history);
    // The last line is Brook's "bye", which came after the line for Ada's list.
    EXPECT_EQ((*history)["messages"].back()["sender_name"], "Deleted user") << (*history)["messages"].back();
    (void)list;
}

TEST_F(TaskListsTest, OutsidersChangeNothingAndARefusedChangeLeavesTheTaskAsItWas) {
    // Room 2 is private to Ada and Brook: Cyrus may not see or touch its lists.
    auto made = as("ada", "POST", "/rooms/2/tasks", R"({"items": ["Budget"], "title": "Core plans"})");
    ASSERT_EQ(made.status, 201u) << made.body;
    const json l = made.body_json();
    // The ids are known only at run time, so they are kept as text to be put into the paths below.
    const std::string list = std::to_string(l["id"].get<int>()), task = std::to_string(l["items"][0]["id"].get<int>());
    struct Case {
        const char *method, *target, *body;
    };
    for (const Case& k : {Case{"GET", "/rooms/2/tasks", ""}, Case{"POST", "/rooms/2/tasks", R"({"title": "Mine"})"},
                          Case{"PATCH", "/tasks/{l}", R"({"title": "Mine"})"}, Case{"DELETE", "/tasks/{l}", ""},
                          Case{"POST", "/tasks/{l}/items", R"({"text": "More"})"},
                          Case{"PATCH", "/task-items/{t}", R"({"status": "done"})"},
                          Case{"DELETE", "/task-items/{t}", ""}, Case{"GET", "/task-items/{t}/comments", ""},
                          Case{"POST", "/task-items/{t}/comments", R"({"body": "hi"})"}}) {
        // The targets hold {l} for the list's id and {t} for the task's. Both marks are three
        // characters long, hence the 3 in replace(): with list id 7, "/tasks/{l}/items" becomes
        // "/tasks/7/items".
        std::string target = k.target;
        if (auto at = target.find("{l}"); at != std::string::npos) target.replace(at, 3, list);
        if (auto at = target.find("{t}"); at != std::string::npos) target.replace(at, 3, task);
        SCOPED_TRACE(std::string(k.method) + " " + target);
        // Outsiders get 404 and not 403, so the answer does not admit that the room's lists exist.
        EXPECT_EQ(as("cyrus", k.method, target, k.body).status, 404u);
    }

    // A change with one bad field is refused whole.
    for (const char* body : {R"({"status": "later", "text": "Changed"})", R"({"assignee_id": "db-999", "text": "Changed"})",
                             R"({"assignee_id": "someone", "status": "done"})", R"({"text": ""})"}) {
        // The first three bodies pair a bad field with a good one: an unknown status, an account
        // that does not exist, an assignee in the wrong form. The good field must not be applied
        // either. The last body has an empty text as its only field.
        SCOPED_TRACE(body);
        EXPECT_EQ(as("ada", "PATCH", "/task-items/" + task, body).status, 400u);
    }
    svc->with_model([](local_service::Model& m) {
        // The last list is Ada's as long as Cyrus's attempt to post one in room 2 was refused.
        const auto& it = m.task_lists.back().items.at(0);
        EXPECT_EQ(it.text, "Budget");
        // Both Cyrus's PATCH and the third body above asked for "done", so a status still "open"
        // shows that neither got through.
        EXPECT_EQ(it.status, "open");
        EXPECT_FALSE(it.assignee);
    });
    auto assigned = as("ada", "PATCH", "/task-items/" + task, R"({"assignee_id": "db-2"})");
    // A valid assignee must be accepted now, which shows that the refusals above were about the
    // values and not about Ada's right to assign.
    ASSERT_EQ(assigned.status, 200u) << assigned.body;
    EXPECT_EQ(assigned.body_json()["items"][0]["assignee_name"], "Brook Mendel");
    auto unassigned = as("ada", "PATCH", "/task-items/" + task, R"({"assignee_id": ""})");
    ASSERT_EQ(unassigned.status, 200u);
    EXPECT_FALSE(unassigned.body_json()["items"][0].contains("assignee_id")) << "the empty id means nobody";
}

// Runs without a service: the seed text is turned into a model and looked at directly. The seed
// names people by user name, and the model has to hold their account ids instead.
TEST(TaskSeed, ASeededListHasItsTasksAndItsLineInTheRoom) {
    auto m = local_service::model_from_seed_text(R"({
      "accounts": [{"id": 1, "name": "Ada", "username": "ada", "password": "x"},
                   {"id": 2, "name": "Brook", "username": "brook", "password": "y"}],
      "rooms": [{"id": 1, "name": "General", "owner": "ada"}],
      "task_lists": [{"room": 1, "by": "ada", "title": "Release", "items": [
        {"text": "Notes", "status": "done", "assignee": "brook"}, {"text": "Tag", "status": "blocked", "note": "CI"}]}]
    })", test_hash_iterations);
    // The result tests false on failure and carries the reason in error, so it is checked before
    // it is used as a pointer.
    ASSERT_TRUE(m) << m.error;
    ASSERT_EQ(m->task_lists.size(), 1u);
    const auto& l = m->task_lists[0];
    ASSERT_EQ(l.items.size(), 2u);
    // "brook" in the seed is account 2.
    EXPECT_EQ(l.items[0].assignee, 2);
    EXPECT_EQ(l.items[1].note, "CI");
    // The seed lists no lines for the room; the one found here was made while loading, and it
    // points to the list by id.
    ASSERT_EQ(m->rooms[0].lines.size(), 1u);
    EXPECT_EQ(m->rooms[0].lines[0].task_list, l.id);

    auto bad = local_service::model_from_seed_text(R"({
      "accounts": [{"id": 1, "name": "Ada", "username": "ada", "password": "x"}],
      "rooms": [{"id": 1, "name": "General"}],
      "task_lists": [{"room": 1, "by": "ada", "title": "T", "items": [{"text": "a", "status": "later"}]}]
    })", test_hash_iterations);
    EXPECT_FALSE(bad);
    // The message must name the faulty entry by its place, counted from 0, so that it can be found
    // in a long seed.
    EXPECT_NE(bad.error.find("task_lists[0].items[0]"), std::string::npos) << bad.error;
}

}  // namespace
