/*
 * Checks a link with link_refusal and hands an accepted one to the opener program, whose name is
 * shared state behind a mutex. A failure can surface at three points: a refusal or a failed start
 * on the calling thread, or later through ended.
 */
#include "notify/links.hpp"

#include "base/log.hpp"
#include "platform/links.hpp"

#include <mutex>

namespace tarnwick::notify {
namespace {

struct Opener {
    std::mutex mutex;
    std::string program = platform::default_link_opener;
};

Opener& opener() {
    static Opener o;
    return o;
}

}  // namespace

void open_in_browser(std::string_view url) { open_in_browser(url, {}); }

void open_in_browser(std::string_view url, std::function<void(std::string)> failed) {
    auto log = log::get("notify");
    if (auto why = link_refusal(url)) {
        log->warn("refused to open {}: {}", url, *why);
        if (failed) failed(*why);
        return;
    }
    std::string program;
    {
        // Copied under the lock and used after it, so the lock is not held while the opener starts
        // or failed runs.
        std::lock_guard lock(opener().mutex);
        program = opener().program;
    }
    std::function<void(std::string)> ended;
    // The URL is copied because the caller's view may be gone when the opener ends.
    if (failed)
        ended = [failed, where = std::string(url)](std::string why) {
            log::get("notify")->warn("could not open {}: {}", where, why);
            failed(std::move(why));
        };
    if (auto err = platform::start_opener(program, std::string(url), std::move(ended))) {
        log->warn("could not open {}: {}", url, *err);
        if (failed) failed(*err);
    }
}

std::string set_link_opener(std::string program) {
    std::lock_guard lock(opener().mutex);
    std::swap(opener().program, program);
    return program;
}

}  // namespace tarnwick::notify
