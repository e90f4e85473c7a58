// call::engine::Watch: the once-a-second look at a call's media counters: a
// microphone giving only digital silence, devices whose callbacks stopped
// (reopened up to three times a call), and the statistics report ("stats")
// every tenth second and at the end.
#pragma once
#include "call/audio/audio_io.hpp"
#include "call/audio/devices.hpp"
#include "call/engine/media_shared.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick::call::engine {

using TypeCounts = std::map<std::string, std::uint32_t>;

// The call's open device streams and how to open them again.
struct AudioSlot {
    std::unique_ptr<audio::AudioIo> streams;
    audio::Opener open;
    // Whether the streams' callbacks still feed the call: off the moment
    // they are let go, however long their device then takes to stop.
    std::shared_ptr<std::atomic<bool>> live;
    // Closing may take as long as opening.
    std::chrono::milliseconds close_limit = audio::imp::open_limit;

    // Opens the devices with the call's callbacks, gated by a new `live`.
    Result<std::unique_ptr<audio::AudioIo>> open_for(const std::shared_ptr<Shared>& shared);
    // Silences the streams' callbacks and closes them off this thread,
    // waiting at most `close_limit`; the slot is empty afterwards.
    void release();
};

inline constexpr std::uint32_t stall_ticks = 3;
inline constexpr std::uint32_t reopen_limit = 3;
inline constexpr std::uint32_t silent_ticks = 10;

struct Watch {
    std::optional<std::array<std::uint64_t, 6>> last_report;
    std::uint64_t last_mic_callbacks = 0;
    std::uint64_t last_speaker_callbacks = 0;
    std::uint32_t ticks = 0;
    std::uint32_t mic_stalled = 0;
    std::uint32_t speaker_stalled = 0;
    std::uint32_t silent = 0;
    std::uint32_t peak = 0;
    std::uint32_t reopens = 0;  // 0 to 3 attempts, then 4 once given up

    // May replace or empty the slot's streams.
    void tick(const Diag& diag, const std::shared_ptr<Shared>& shared, AudioSlot& audio,
              const TypeCounts& remote_types);
    // The report since the previous one; advances the baseline.
    nlohmann::json report(Shared& shared, const TypeCounts& remote_types, bool final);

private:
    void handle_stall(const Diag& diag, const std::shared_ptr<Shared>& shared, AudioSlot& audio);
};

}  // namespace tarnwick::call::engine
