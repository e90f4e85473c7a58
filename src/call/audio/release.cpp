#include "call/audio/release.hpp"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/thread_name.hpp"

namespace tarnwick::call::audio {

bool release_within(std::unique_ptr<AudioIo> streams, std::chrono::milliseconds limit) {
    if (!streams) return true;
    struct Closing {
        std::mutex mutex;
        std::condition_variable done;
        bool closed = false;
    };
    auto closing = std::make_shared<Closing>();
    // Held by the thread from its start, so a failed start keeps them here.
    auto held = std::make_shared<std::unique_ptr<AudioIo>>(std::move(streams));
    try {
        std::thread([closing, held] {
            name_this_thread("tarnwick-audio");
            held->reset();
            std::lock_guard lock(closing->mutex);
            closing->closed = true;
            closing->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        held->reset();  // no thread to be had: closed here, however long it takes
        return true;
    }
    std::unique_lock lock(closing->mutex);
    return closing->done.wait_for(lock, limit, [&] { return closing->closed; });
}

}  // namespace tarnwick::call::audio
