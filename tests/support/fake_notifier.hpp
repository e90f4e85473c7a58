// A notifier that keeps what is posted and lets a test click or dismiss it.
#pragma once
#include "platform/notify.hpp"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test {

// Records posts in order under a mutex, so code under test may post from another thread while the
// test reads notes() or calls click() with an index into that order. Setting post_failure turns
// posts into failures that are reported but not stored.
class FakeNotifier final : public platform::Notifier {
public:
    struct Posted {
        platform::Notification note;
        std::function<void()> on_click;
    };

    std::optional<std::string> check_result;  // what check() answers
    std::optional<std::string> post_failure;  // set: every post fails with it

    std::optional<std::string> check() override {
        std::lock_guard lock(mutex_);
        ++checks_;
        return check_result;
    }
    int checks() const {
        std::lock_guard lock(mutex_);
        return checks_;
    }
    void post(platform::Notification n, std::function<void()> on_click,
              std::function<void(std::string)> on_failed) override {
        std::unique_lock lock(mutex_);
        if (post_failure) {
            auto why = *post_failure;
            // Unlocked first, so on_failed may call back into this object, even post again,
            // without deadlock. It runs before post() returns.
            lock.unlock();
            on_failed(why);
            return;
        }
        posted_.push_back({std::move(n), std::move(on_click)});
    }

    std::vector<platform::Notification> notes() const {
        std::lock_guard lock(mutex_);
        std::vector<platform::Notification> out;
        for (const auto& p : posted_) out.push_back(p.note);
        return out;
    }
    void click(std::size_t i) {
        std::function<void()> f;
        {
            std::lock_guard lock(mutex_);
            // Copied out so the callback runs unlocked and may post again. The entry stays and can
            // be clicked twice; an index past the end throws.
            f = posted_.at(i).on_click;
        }
        f();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Posted> posted_;
    int checks_ = 0;
};

}  // namespace tarnwick::test
