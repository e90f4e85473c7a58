// Task lists between two real clients under Xvfb against the local service:
// Ada makes a list from pasted lines in the task pane's form, and Brook's
// conversation shows its card and follows as Ada adds, ticks and assigns; a
// list the service refuses shows the refusal and keeps what Ada typed; a
// failed comments load is asked for again. Screenshots of Brook's card
// (task-card-window-<palette>-<size>) in every palette, wide and narrow.
#include <gtest/gtest.h>

#include "support/rig.hpp"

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
  ]
})";

class TaskListsWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }
    std::unique_ptr<test::RigClient> in_room(const std::string& name, const std::string& password) {
        auto c = world.signed_in(name, name, password);
        EXPECT_TRUE(c && c->open_room(1));
        EXPECT_TRUE(c->wait("Shall we plan the weekend?", 15s));
        return c;
    }
    // Fills the new-list form as a person pasting a list would: the title,
    // Enter into the tasks field, then the lines with their marks.
    void fill_form(test::RigClient& c, const std::string& title, const std::vector<std::string>& lines) {
        ASSERT_TRUE(c.click("tasks"));
        ASSERT_TRUE(c.click("New list"));
        ASSERT_TRUE(c.wait_focus("new-list-title", 10s));
        ASSERT_TRUE(c.type(title));
        ASSERT_TRUE(c.press("Enter"));
        ASSERT_TRUE(c.wait_focus("new-list-items", 10s));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(c.press("Enter"));
            }
            if (!lines[i].empty()) {
                ASSERT_TRUE(c.type(lines[i]));
            }
        }
    }
    // The ids of the room's lists and of the first list's tasks, as the service holds them.
    std::vector<int> task_ids(std::size_t list = 0) {
        std::vector<int> out;
        world.service->with_model([&](local_service::Model& m) {
            if (list < m.task_lists.size())
                for (const auto& t : m.task_lists[list].items) out.push_back(t.id);
        });
        return out;
    }
    int list_id(std::size_t list = 0) {
        int id = 0;
        world.service->with_model([&](local_service::Model& m) {
            if (list < m.task_lists.size()) id = m.task_lists[list].id;
        });
        return id;
    }
    test::RigWorld world{k_seed};
};

TEST_F(TaskListsWindow, AListFromPastedLinesShowsAtTheOtherSideAndFollowsEveryChange) {
    auto ada = in_room("ada", "secret-ada");
    auto brook = in_room("brook", "secret-brook");
    fill_form(*ada, "Weekend trip", {"- [ ] Pack the tent", "2) Buy food", "", "* Book the ferry"});
    ASSERT_TRUE(ada->click("Create list"));
    auto made = world.service->wait_request("POST", "/rooms/1/tasks", 10s);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->body, R"({"items":["Pack the tent","Buy food","Book the ferry"],"title":"Weekend trip"})");
    ASSERT_TRUE(ada->wait_gone("Create list", 10s)) << "the form stays open after the list was made";

    ASSERT_TRUE(brook->wait("Weekend trip", 10s)) << "no card in the other side's conversation";
    ASSERT_TRUE(brook->wait("0/3", 10s));
    ASSERT_TRUE(brook->wait("Book the ferry", 10s));

    const int list = list_id();
    ASSERT_TRUE(ada->ok("task add " + std::to_string(list) + " Check the weather"));
    ASSERT_TRUE(brook->wait("0/4", 10s)) << "an added task does not reach the card";
    ASSERT_TRUE(brook->wait("Check the weather", 10s));

    // Ada ticks off the first task in her own card.
    ASSERT_TRUE(ada->wait("0/4", 10s));
    ASSERT_TRUE(ada->click("Pack the tent"));
    ASSERT_TRUE(brook->wait("1/4", 10s)) << "a ticked task does not reach the card";
    const auto ticked = brook->control("Pack the tent");
    ASSERT_TRUE(ticked);
    EXPECT_EQ(ticked->role, "checkbox");
    EXPECT_EQ(ticked->value, "done");

    const int food = task_ids().at(1);
    ASSERT_TRUE(ada->ok("task assign " + std::to_string(food) + " db-2"));
    ASSERT_TRUE(brook->wait("@Brook Mendel", 10s)) << "the assignee does not show on the card";

    // Brook ticks too: the card's check box is his to use as well.
    ASSERT_TRUE(brook->click("Buy food"));
    ASSERT_TRUE(ada->wait("2/4", 10s));

    for (const char* palette : {"midnight", "light", "graphite", "paper"})
        for (const auto& [w, h, size] : {std::tuple{1180, 780, "wide"}, std::tuple{560, 460, "narrow"}}) {
            ASSERT_TRUE(brook->theme(palette));
            ASSERT_TRUE(brook->size(w, h));
            ASSERT_TRUE(brook->wait("Weekend trip", 10s));
            ASSERT_TRUE(brook->shot(std::string("task-card-window-") + palette + "-" + size));
        }
}

TEST_F(TaskListsWindow, ARefusedListShowsWhyAndKeepsWhatWasTyped) {
    auto ada = in_room("ada", "secret-ada");
    fill_form(*ada, "Chores", {"Dishes", "Laundry"});
    world.service->script_next("POST /rooms/1/tasks", {.status = 500, .body = R"({"error": "Lists are read-only for a moment."})"});
    ASSERT_TRUE(ada->click("Create list"));
    ASSERT_TRUE(ada->wait("Lists are read-only for a moment.", 10s)) << "the service's refusal is not shown";
    const auto title = ada->widget_id("new-list-title");
    const auto items = ada->widget_id("new-list-items");
    ASSERT_TRUE(title && items) << "the form closed on a refusal";
    EXPECT_EQ(title->value, "Chores");
    EXPECT_EQ(items->value, "Dishes\\nLaundry");  // the log writes line breaks as \\n
    // The same texts go again and the list is made.
    ASSERT_TRUE(ada->click("Create list"));
    ASSERT_TRUE(ada->wait_gone("Create list", 10s));
    ASSERT_TRUE(ada->wait("Laundry", 10s)) << "the list's card does not show";
}

TEST_F(TaskListsWindow, AFailedCommentsLoadIsAskedForAgain) {
    auto ada = in_room("ada", "secret-ada");
    fill_form(*ada, "Chores", {"Dishes"});
    ASSERT_TRUE(ada->click("Create list"));
    ASSERT_TRUE(ada->wait("Dishes", 10s));
    const std::string path = "/task-items/" + std::to_string(task_ids().at(0)) + "/comments";
    world.service->script_next("GET " + path, {.status = 500, .body = ""});
    const std::string task = std::to_string(task_ids().at(0));
    ASSERT_TRUE(ada->ok("task load-comments " + task));
    ASSERT_TRUE(world.service->wait_request("GET", path, 10s));
    world.service->clear_log();
    // While the failure is on its way a second ask waits for the first; once
    // it is back, the next opening asks again.
    bool asked = false;
    for (int tries = 0; tries < 100 && !asked; ++tries) {
        ASSERT_TRUE(ada->ok("task load-comments " + task));
        asked = world.service->wait_request("GET", path, 100ms).has_value();
    }
    EXPECT_TRUE(asked) << "the failed load was not asked for again";
    std::size_t again = 0;
    for (const auto& r : world.service->requests()) again += r.method == "GET" && r.path == path;
    EXPECT_EQ(again, 1u) << "asked for more than once at a time";
}

}  // namespace
}  // namespace tarnwick
