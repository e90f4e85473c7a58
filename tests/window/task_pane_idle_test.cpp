// The task pane is quiet: 50 lists of 20 tasks open beside a room, with a
// task opened, draw no frame while left alone, beside a room or as the
// phone's page (the room header's connection dot draws only where its look
// would change, which a connection answering its keep-alive never reaches). Each
// scene prints its frames and processor time ("idle <scene>: ...").
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/idle.hpp"
#include "support/rig.hpp"
#include "support/seeds.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

constexpr double k_dot_per_second = 0.0;  // the room header's connection dot, its keep-alive answered

std::string seed() {
    nlohmann::json s = test::ada_and_brook(false);
    s["messages"].push_back(
        {{"room", 1}, {"from", "brook"}, {"id", "m-hello"}, {"ts", "2026-12-20T09:00:00Z"}, {"text", "Hello"}});
    s["task_lists"] = nlohmann::json::array();
    for (int l = 0; l < 50; ++l) {
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < 20; ++i) {
            nlohmann::json item{{"text", fmt::format("Task {} of list {}", i + 1, l + 1)}};
            if (i % 5 == 1) item["status"] = "done";
            if (i % 7 == 3) {
                item["status"] = "blocked";
                item["note"] = "Waiting for the figures";
            }
            if (i % 4 == 0) item["assignee"] = "brook";
            items.push_back(item);
        }
        s["task_lists"].push_back({{"room", 1},
                                   {"by", "ada"},
                                   {"title", fmt::format("List {}", l + 1)},
                                   {"created_at", "2026-12-20T09:10:00Z"},
                                   {"items", items}});
    }
    return s.dump();
}

class TaskPaneIdle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }
    void expect_quiet(test::RigClient& c, const std::string& scene, double per_second) {
        auto f = test::measure_idle(c, scene);
        ASSERT_TRUE(f) << scene << ": the client did not answer";
        EXPECT_LE(f->drawn, test::allowed_frames(f->seconds, per_second))
            << scene << ": " << f->drawn << " frames drawn in " << f->seconds << " s";
        EXPECT_LE(f->run, test::allowed_frames(f->seconds, per_second))
            << scene << ": " << f->run << " frames run in " << f->seconds << " s";
    }
    test::RigWorld world{seed()};
};

TEST_F(TaskPaneIdle, FiftyListsOfTwentyTasksDrawNothingWhileLeftAlone) {
    auto c = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(c && c->open_room(1));
    // The room's task tool, labelled with the done count once the lists are in.
    ASSERT_TRUE(c->wait("200/1000", 15s));
    ASSERT_TRUE(c->click("200/1000"));
    ASSERT_TRUE(c->wait("List 1", 10s));
    expect_quiet(*c, "task pane, 50 lists of 20", k_dot_per_second);

    std::optional<test::RigWidget> task;
    for (const auto& w : c->log())
        if (w.role == "button" && w.label == "Task 2 of list 1") task = w;
    ASSERT_TRUE(task);
    ASSERT_TRUE(c->click_at(*task));
    ASSERT_TRUE(c->wait("No comments yet.", 10s));
    expect_quiet(*c, "task pane with a task open", k_dot_per_second);

    ASSERT_TRUE(c->size(390, 780));
    ASSERT_TRUE(c->wait("No comments yet.", 10s));
    expect_quiet(*c, "task pane as the phone's page", 0);
}

}  // namespace
}  // namespace tarnwick
