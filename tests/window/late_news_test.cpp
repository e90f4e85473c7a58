// News from another thread that lands while the frame step runs, after the
// step has read its inbox, still reaches the screen: the window runs another
// turn for it and draws it, instead of drawing the step's frame, taking the
// request and sleeping with the news unread (a call that rang at the other
// side was never shown).
#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/repaint.hpp"
#include "shell/shell.hpp"
#include "theme/theme.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

struct LateNews final : shell::Application {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> inbox;
    int turns = 0, frames = 0;     // under the mutex
    bool sent = false, give_up = false;
    int frames_at_last_step = -1;  // the loop's own
    int shown = 0;                 // under the mutex
    int have = 0;                  // the loop's own

    void logic(shell::Shell& shell) override {
        std::unique_lock lock(mutex);
        if (!inbox.empty()) have = inbox.back();
        // No frame since the last step: the window is quiet, so this turn,
        // woken only, has no frame of its own coming.
        const bool quiet = frames == frames_at_last_step;
        frames_at_last_step = frames;
        if (quiet && !sent) {
            sent = true;
            // As the network thread does: the news goes into the inbox, then
            // the repaint is asked for, both after this step read the inbox.
            lock.unlock();
            std::thread([this] {
                {
                    std::lock_guard inner(mutex);
                    inbox.push_back(7);
                }
                repaint::request();
            }).join();
            lock.lock();
        }
        if (give_up) shell.close();
        ++turns;
        changed.notify_all();
    }
    void ui(shell::Shell& shell) override {
        ImGui::Begin("news");
        ImGui::Text("%d", have);
        ImGui::End();
        std::lock_guard lock(mutex);
        shown = have;
        if (shown == 7) shell.close();
        ++frames;
        changed.notify_all();
    }
};

TEST(LateNews, NewsThatLandsDuringTheFrameStepIsDrawnByTheNextTurn) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    LateNews app;
    std::thread tester([&] {
        std::unique_lock lock(app.mutex);
        app.changed.wait(lock, [&] { return app.frames > 0; });
        // Wakes the loop, a turn at a time, until a step has sent the news.
        while (!app.sent) {
            const int turns = app.turns;
            lock.unlock();
            repaint::wake();
            lock.lock();
            if (!app.changed.wait_for(lock, 10s, [&] { return app.turns > turns; })) break;
        }
        // Ends on the news drawn; past the limit the loop is woken to stop.
        if (!app.changed.wait_for(lock, 10s, [&] { return app.shown == 7; })) {
            app.give_up = true;
            lock.unlock();
            repaint::wake();
        }
    });
    shell->run(app);
    tester.join();
    EXPECT_TRUE(app.sent) << "the news was never sent during a step";
    EXPECT_EQ(app.shown, 7) << "the news was read but never drawn";
}

}  // namespace
}  // namespace tarnwick
