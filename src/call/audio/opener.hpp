// The audio devices that calls open. Tests and benchmarks put in devices of
// their own; `use_opener` returns the opener that was in use before.
#pragma once
#include "call/audio/audio_io.hpp"

namespace tarnwick::call::audio {

Opener use_opener(Opener next);
Opener current_opener();

// Opens nothing and fails as a machine without sound would: what runs until
// a device layer is put in.
Result<std::unique_ptr<AudioIo>> no_devices(MicCallback, SpeakerCallback);

}  // namespace tarnwick::call::audio
