// The task pane of a real client in every palette, wide (the pane beside
// the conversation) and narrow (the pane as the phone's page): the panel
// with its list (task-pane-<palette>-<size>), and a task opened with its
// thread and the stuck-note form (task-detail-<palette>-<size>, also on the
// smallest phone), as
// screenshots under the screenshot folder.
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
    {"room": 1, "from": "brook", "id": "m-hello", "ts": "2026-12-20T09:00:00Z", "text": "Shall we plan the release?"}
  ],
  "task_lists": [
    {"room": 1, "by": "ada", "id": 40, "title": "Release 2.4",
     "items": [{"text": "Write the release notes", "status": "done"},
               {"text": "Tag the build", "assignee": "brook"},
               {"text": "Sign off with the support team before Friday", "status": "blocked",
                "note": "Waiting for the last crash reports"},
               {"text": "Update the download page"}]}
  ]
})";

std::optional<test::RigWidget> control(test::RigClient& c, const std::string& role, const std::string& label) {
    for (const auto& w : c.log())
        if (w.role == role && w.label == label) return w;
    return std::nullopt;
}

TEST(TaskDetailScreenshots, ThePaneAndAnOpenTaskInEveryPaletteWideAndNarrow) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    // The thread of "Tag the build": a recorded change and two comments.
    world.service->with_model([](local_service::Model& m) {
        const int task = m.task_lists.at(0).items.at(1).id;
        m.task_comments.push_back({m.fresh_id(), task, 2, "The build server is down", "blocked", "2026-12-20T09:10:00Z"});
        m.task_comments.push_back({m.fresh_id(), task, 2, "", "open", "2026-12-20T11:00:00Z"});
        m.task_comments.push_back({m.fresh_id(), task, 1,
                                   "Back up again. Tag it from the release branch, not from main, please.", "comment",
                                   "2026-12-21T08:30:00Z"});
    });
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada && ada->open_room(1));
    ASSERT_TRUE(ada->wait("1/4", 15s));
    ASSERT_TRUE(ada->click("1/4"));
    ASSERT_TRUE(ada->wait("2 open \xC2\xB7 1 stuck", 10s));

    const std::tuple<int, int, const char*> sizes[] = {{1180, 780, "wide"}, {390, 780, "narrow"}};
    for (const char* palette : {"midnight", "light", "graphite", "paper"})
        for (const auto& [w, h, size] : sizes) {
            SCOPED_TRACE(std::string(palette) + " " + size);
            ASSERT_TRUE(ada->theme(palette));
            ASSERT_TRUE(ada->size(w, h));
            ASSERT_TRUE(ada->wait("Waiting for the last crash reports", 10s));
            ASSERT_TRUE(ada->shot(std::string("task-pane-") + palette + "-" + size));
        }

    auto task = control(*ada, "button", "Tag the build");
    ASSERT_TRUE(task);
    ASSERT_TRUE(ada->click_at(*task));
    ASSERT_TRUE(ada->wait("Back up again. Tag it from the release branch, not from main, please.", 10s));
    ASSERT_TRUE(ada->click("Stuck"));
    ASSERT_TRUE(ada->wait("Mark as stuck", 10s));
    // The smallest phone too, where the status chips wrap.
    const std::tuple<int, int, const char*> detail_sizes[] = {
        {1180, 780, "wide"}, {390, 780, "narrow"}, {320, 700, "small"}};
    for (const char* palette : {"midnight", "light", "graphite", "paper"})
        for (const auto& [w, h, size] : detail_sizes) {
            SCOPED_TRACE(std::string(palette) + " " + size);
            ASSERT_TRUE(ada->theme(palette));
            ASSERT_TRUE(ada->size(w, h));
            ASSERT_TRUE(ada->wait("Mark as stuck", 10s));
            ASSERT_TRUE(ada->wait("The build server is down", 10s));
            ASSERT_TRUE(ada->shot(std::string("task-detail-") + palette + "-" + size));
        }
}

}  // namespace
}  // namespace tarnwick
