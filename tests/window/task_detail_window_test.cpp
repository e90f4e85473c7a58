// A task's detail between two real clients under Xvfb against the local
// service, driven by real X11 pointer and key events: Brook opens a task of
// Ada's list in the task pane, marks it stuck with a note, assigns it to Ada
// and comments on it, and Ada's pane follows each change; Ada renames the
// list and deletes it after confirming, and it leaves Brook's pane.
#include <gtest/gtest.h>

#include "account_routes.hpp"
#include "support/palette_shots.hpp"
#include "support/rig.hpp"
#include "support/x_input.hpp"

#include <X11/keysym.h>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada", "members": ["brook"]}],
  "messages": [
    {"room": 1, "from": "brook", "id": "m-hello", "ts": "2026-12-20T09:00:00Z", "text": "Shall we plan the weekend?"}
  ],
  "task_lists": [
    {"room": 1, "by": "ada", "id": 40, "title": "Weekend trip",
     "items": [{"text": "Pack the tent"}, {"text": "Buy food"}]}
  ]
})";

// The pane's control with this role and label (the conversation's card
// shows the same task texts, as check boxes and plain labels).
std::optional<test::RigWidget> control(test::RigClient& c, const std::string& role, const std::string& label) {
    for (const auto& w : c.log())
        if (w.role == role && w.label == label) return w;
    return std::nullopt;
}

// The control `label` on the line of the text `beside` (the confirmation's
// "Delete", not a task's bin of the same name).
std::optional<test::RigWidget> beside(test::RigClient& c, const std::string& text, const std::string& label) {
    const auto log = c.log();
    const test::RigWidget* line = nullptr;
    for (const auto& w : log)
        if (w.label == text) line = &w;
    if (!line) return std::nullopt;
    for (const auto& w : log)
        if (w.label == label && w.role != "label" && w.y0 < line->y1 && w.y1 > line->y0) return w;
    return std::nullopt;
}

class TaskDetailWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }
    std::unique_ptr<test::RigClient> in_pane(const std::string& name, const std::string& password) {
        auto c = world.signed_in(name, name, password);
        EXPECT_TRUE(c && c->open_room(1));
        EXPECT_TRUE(c->wait("Shall we plan the weekend?", 15s));
        // The room's task tool, which shows the done count once the lists are in.
        EXPECT_TRUE(c->wait("0/2", 15s));
        EXPECT_TRUE(c->click("0/2"));
        EXPECT_TRUE(c->wait("2 open", 10s)) << name << "'s task pane does not show the list";
        return c;
    }
    // A real click on the pane's control once it is drawn (the pane may still
    // be settling from the step before); false when it never is.
    bool press(test::RigClient& c, const std::string& role, const std::string& label) {
        std::optional<test::RigWidget> w;
        for (auto end = std::chrono::steady_clock::now() + test::patient(std::chrono::seconds(10));
             !w && std::chrono::steady_clock::now() < end;)
            w = control(c, role, label);
        if (!w) return false;
        keys.click(c, *w);
        keys.sync();
        return true;
    }
    std::optional<local_service::Request> patch(int task, const std::string& body) {
        const std::string path = "/task-items/" + std::to_string(task);
        return world.service->wait_request(
            [&](const local_service::Request& r) { return r.method == "PATCH" && r.path == path && r.body == body; }, 10s);
    }
    int task_id(std::size_t at) {
        int id = 0;
        world.service->with_model([&](local_service::Model& m) { id = m.task_lists.at(0).items.at(at).id; });
        return id;
    }
    test::RigWorld world{k_seed};
    test::XInput keys{world.display};
};

TEST_F(TaskDetailWindow, AStuckNoteAnAssigneeAndACommentReachTheOtherSideAndTheDeletedListLeavesIt) {
    ASSERT_TRUE(keys.ok()) << "no X display with XTest";
    auto ada = in_pane("ada", "secret-ada");
    auto brook = in_pane("brook", "secret-brook");
    const int tent = task_id(0);

    // Brook opens the task: its thread loads, empty.
    ASSERT_TRUE(press(*brook, "button", "Pack the tent"));
    ASSERT_TRUE(brook->wait("No comments yet.", 10s)) << "the task did not open";
    ASSERT_TRUE(brook->wait("Stuck", 10s));

    // Stuck, with a note typed into the form that opens focused.
    ASSERT_TRUE(press(*brook, "button", "Stuck"));
    ASSERT_TRUE(brook->wait_focus("What\xE2\x80\x99s the problem? (optional)", 10s)) << "the note form is not focused";
    keys.type("Waiting for the ferry times");
    // The click lands after the keys: the X server delivers them in order.
    ASSERT_TRUE(press(*brook, "button", "Mark as stuck"));
    ASSERT_TRUE(patch(tent, R"({"note":"Waiting for the ferry times","status":"blocked"})"))
        << "the stuck change did not reach the service";
    ASSERT_TRUE(ada->wait("Waiting for the ferry times", 10s)) << "Ada does not see the note";
    ASSERT_TRUE(ada->wait("1 open \xC2\xB7 1 stuck", 10s));
    ASSERT_TRUE(brook->wait_gone("Mark as stuck", 10s)) << "the note form stays open";

    // Assigned to Ada through the picker's search, chosen with Enter.
    ASSERT_TRUE(press(*brook, "button", "Assign"));
    ASSERT_TRUE(brook->wait_focus("Find a person\xE2\x80\xA6", 10s)) << "the picker's search is not focused";
    keys.type("ada");
    ASSERT_TRUE(brook->wait("Ada Lovelace", 10s));
    keys.tap(XK_Return);
    ASSERT_TRUE(patch(tent, R"({"assignee_id":"db-1"})")) << "the assignment did not reach the service";
    ASSERT_TRUE(ada->wait("@Ada Lovelace", 10s)) << "Ada does not see the assignee";
    ASSERT_TRUE(brook->wait_gone("Find a person\xE2\x80\xA6", 10s)) << "the picker stays open";

    // Ada opens the task too, then Brook comments with Enter.
    ASSERT_TRUE(press(*ada, "button", "Pack the tent"));
    ASSERT_TRUE(ada->wait("Write a comment\xE2\x80\xA6", 10s));
    ASSERT_TRUE(press(*brook, "text-edit", "Write a comment\xE2\x80\xA6"));
    ASSERT_TRUE(brook->wait_focus("Write a comment\xE2\x80\xA6", 10s));
    keys.type("Ferry leaves at nine");
    ASSERT_TRUE(brook->wait("Send", 10s));
    keys.tap(XK_Return);
    auto posted = world.service->wait_request("POST", "/task-items/" + std::to_string(tent) + "/comments", 10s);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->body, R"({"body":"Ferry leaves at nine"})");
    ASSERT_TRUE(ada->wait("Ferry leaves at nine", 10s)) << "Ada does not see the comment";
    ASSERT_TRUE(brook->wait("Ferry leaves at nine", 10s));
    const auto box = brook->widget("Write a comment\xE2\x80\xA6");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->value.empty()) << "the sent comment stays in the box";
    EXPECT_TRUE(box->focused) << "the box lost the focus";

    // Ada renames the list: the field opens focused with the title in it.
    ASSERT_TRUE(press(*ada, "button", "Rename"));
    ASSERT_TRUE(ada->wait_focus("List title", 10s)) << "the rename field is not focused";
    keys.tap(XK_a, XK_Control_L);
    keys.type("Island trip");
    keys.tap(XK_Return);
    auto renamed = world.service->wait_request("PATCH", "/tasks/40", 10s);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->body, R"({"title":"Island trip"})");
    ASSERT_TRUE(brook->wait("Island trip", 10s)) << "Brook does not see the new title";

    // Deleting asks first; Cancel keeps the list.
    ASSERT_TRUE(press(*ada, "button", "Delete list"));
    ASSERT_TRUE(ada->wait("Delete this list and all its tasks?", 10s));
    auto cancel = beside(*ada, "Delete this list and all its tasks?", "Cancel");
    ASSERT_TRUE(cancel);
    keys.click(*ada, *cancel);
    ASSERT_TRUE(ada->wait_gone("Delete this list and all its tasks?", 10s));
    EXPECT_FALSE(world.service->wait_request("DELETE", "/tasks/40", 0ms));
    ASSERT_TRUE(press(*ada, "button", "Delete list"));
    ASSERT_TRUE(ada->wait("Delete this list and all its tasks?", 10s));
    auto yes = beside(*ada, "Delete this list and all its tasks?", "Delete");
    ASSERT_TRUE(yes);
    keys.click(*ada, *yes);
    ASSERT_TRUE(world.service->wait_request("DELETE", "/tasks/40", 10s)) << "the delete did not reach the service";
    ASSERT_TRUE(brook->wait_gone("Island trip", 10s)) << "the deleted list stays in Brook's pane";
    ASSERT_TRUE(brook->wait("No task lists in this room yet", 10s));
    ASSERT_TRUE(brook->wait("This task list was deleted.", 10s));
    ASSERT_TRUE(ada->wait("No task lists in this room yet", 10s));
}

// The last line whose label begins with `head` (a comment's header, which
// ends with its time).
std::optional<test::RigWidget> starting(test::RigClient& c, const std::string& head) {
    std::optional<test::RigWidget> found;
    for (const auto& w : c.log())
        if (w.label.rfind(head, 0) == 0) found = w;
    return found;
}

// The "Delete" control on the same line as `line`.
std::optional<test::RigWidget> bin_of(test::RigClient& c, const test::RigWidget& line) {
    for (const auto& w : c.log())
        if (w.label == "Delete" && w.role != "label" && w.y0 < line.y1 && w.y1 > line.y0) return w;
    return std::nullopt;
}

// Brook writes two comments and deletes one; Ada's pane, with the task
// closed, follows the count each time.
TEST_F(TaskDetailWindow, TheCommentCountFollowsEveryPostAndDelete) {
    ASSERT_TRUE(keys.ok()) << "no X display with XTest";
    auto ada = in_pane("ada", "secret-ada");
    auto brook = in_pane("brook", "secret-brook");
    ASSERT_TRUE(press(*brook, "button", "Pack the tent"));
    ASSERT_TRUE(brook->wait("No comments yet.", 10s)) << "the task did not open";
    for (const char* text : {"First thought", "Second thought"}) {
        ASSERT_TRUE(press(*brook, "text-edit", "Write a comment\xE2\x80\xA6"));
        ASSERT_TRUE(brook->wait_focus("Write a comment\xE2\x80\xA6", 10s));
        keys.type(text);
        ASSERT_TRUE(brook->wait("Send", 10s));
        keys.tap(XK_Return);
        ASSERT_TRUE(brook->wait(text, 10s));
    }
    EXPECT_TRUE(ada->wait("2 comments", 10s)) << "the count did not follow the posts";
    EXPECT_TRUE(brook->wait("2 comments", 10s));

    auto head = starting(*brook, "Brook Mendel \xC2\xB7");
    ASSERT_TRUE(head) << "no comment header";
    auto bin = bin_of(*brook, *head);
    ASSERT_TRUE(bin);
    keys.click(*brook, *bin);
    keys.sync();
    ASSERT_TRUE(brook->wait("Delete this comment?", 10s));
    auto yes = beside(*brook, "Delete this comment?", "Delete");
    ASSERT_TRUE(yes);
    keys.click(*brook, *yes);
    keys.sync();
    EXPECT_TRUE(ada->wait("1 comment", 10s)) << "the count did not follow the delete";
    EXPECT_TRUE(brook->wait("1 comment", 10s));

}

// Brook took a task and commented on it; then his account is deleted. What
// he left shows under "Deleted user" in Ada's pane, not as a bare "@" or a
// header starting with " · ".
TEST_F(TaskDetailWindow, ADeletedAccountsTaskAndCommentShowDeletedUser) {
    ASSERT_TRUE(keys.ok()) << "no X display with XTest";
    auto brook = in_pane("brook", "secret-brook");
    ASSERT_TRUE(press(*brook, "button", "Pack the tent"));
    ASSERT_TRUE(brook->wait("No comments yet.", 10s));
    ASSERT_TRUE(press(*brook, "button", "Assign"));
    ASSERT_TRUE(brook->wait_focus("Find a person\xE2\x80\xA6", 10s));
    keys.type("brook");
    ASSERT_TRUE(brook->wait("Brook Mendel", 10s));
    keys.tap(XK_Return);
    ASSERT_TRUE(brook->wait("@Brook Mendel", 10s));
    ASSERT_TRUE(press(*brook, "text-edit", "Write a comment\xE2\x80\xA6"));
    ASSERT_TRUE(brook->wait_focus("Write a comment\xE2\x80\xA6", 10s));
    keys.type("I will pack it");
    keys.tap(XK_Return);
    ASSERT_TRUE(brook->wait("I will pack it", 10s));
    ASSERT_TRUE(brook->quit());
    world.service->with_model([](local_service::Model& m) { local_service::remove_account(m, 2); });

    auto ada = in_pane("ada", "secret-ada");
    ASSERT_TRUE(ada->wait("Deleted user", 10s)) << "the task's assignee has no name";
    EXPECT_FALSE(ada->widget("@Deleted user")) << "a deleted account is nobody's handle";
    ASSERT_TRUE(press(*ada, "button", "Pack the tent"));
    ASSERT_TRUE(ada->wait("I will pack it", 10s));
    EXPECT_TRUE(starting(*ada, "Deleted user \xC2\xB7")) << "the comment's header has no name";
    EXPECT_FALSE(starting(*ada, " \xC2\xB7"));
    EXPECT_TRUE(ada->wait("Deleted user", 5s)) << "the assignee chip has no name";
    EXPECT_TRUE(test::every_palette_shots(*ada, "task-detail-deleted-user"));
}

}  // namespace
}  // namespace tarnwick
