/*
 * Holds the process-wide opener behind a mutex; callers get a copy, so opening a device happens
 * outside the lock.
 */
#include "call/audio/opener.hpp"

#include <mutex>
#include <utility>

namespace tarnwick::call::audio {

namespace {

std::mutex chosen_mutex;

// Call with the mutex held: the reference leads to shared state.
Opener& chosen() {
    static Opener o = &no_devices;
    return o;
}

}  // namespace

Result<std::unique_ptr<AudioIo>> no_devices(MicCallback, SpeakerCallback) {
    return fail("no audio devices");
}

Opener use_opener(Opener next) {
    std::lock_guard lock(chosen_mutex);
    return std::exchange(chosen(), std::move(next));
}

Opener current_opener() {
    std::lock_guard lock(chosen_mutex);
    return chosen();
}

}  // namespace tarnwick::call::audio
