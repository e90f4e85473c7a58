// The computer's default microphone and speaker on PortAudio, adapted to the
// call's mono i16 at 48 kHz. PortAudio's set-up calls are not thread-safe,
// so they all go through one process-wide lock; and since a frozen sound
// server can hold them for many seconds, `open` runs them on a helper
// thread and gives up waiting after a time limit.
#pragma once
#include "call/audio/audio_io.hpp"

#include <chrono>

namespace tarnwick::call::audio::imp {

// The limit counts the device's opening only; starting the sound system
// before it (the first time, finding every device) has a limit of its own.
inline constexpr std::chrono::milliseconds open_limit{3000};
inline constexpr std::chrono::milliseconds start_limit{10000};

// Starts the sound system on a thread of its own, once per process, and
// keeps it up, so the first ring of a session does not wait for it.
void warm_up();

// Either callback may be empty; a side without one is not opened. The
// streams run until the returned object is released; releasing it blocks
// while the sound server does, so tone owners release it off the main thread.
Result<std::unique_ptr<AudioIo>> open(MicCallback mic, SpeakerCallback speaker);
Result<std::unique_ptr<AudioIo>> open_within(MicCallback mic, SpeakerCallback speaker,
                                             std::chrono::milliseconds limit);

}  // namespace tarnwick::call::audio::imp
