// Closing a call's device streams without waiting on the sound server for
// longer than opening them may take: a stalled device can hold its stop for
// seconds, and the call's session must go on handling its commands.
#pragma once
#include "call/audio/audio_io.hpp"

#include <chrono>
#include <memory>

namespace tarnwick::call::audio {

// Releases `streams` on a helper thread and waits for it at most `limit`.
// True when they closed in time; otherwise they close whenever their layer
// lets them, on that thread.
bool release_within(std::unique_ptr<AudioIo> streams, std::chrono::milliseconds limit);

}  // namespace tarnwick::call::audio
