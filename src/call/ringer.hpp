// call::Ringer: the ring of an incoming call or the ringback of an outgoing
// one, sounding for as long as the call state keeps it; dropping it ends the
// tone at once. Not copied. Ringer::blip is the message sound.
//
// Each tone's device is opened, held and closed by a thread of its own; the
// main thread waits at most `Ringer::k_open_wait` to learn whether a ring's
// device can play, never longer than that for the sound server.
#pragma once
#include "call/audio/audio_io.hpp"

#include <chrono>
#include <memory>
#include <optional>

namespace tarnwick::call {

class Ringer {
public:
    // Plays until dropped. Nothing when no device can play (logged; the call
    // goes on silently) or its thread cannot start. A device that has not
    // answered within `k_open_wait` (a sound server waking up, or frozen)
    // still gets a ringer, which sounds once the device is open.
    static std::optional<Ringer> start(bool incoming);
    static constexpr std::chrono::milliseconds k_open_wait{50};

    // Plays the message sound once unless a call engine runs or a blip is
    // still playing; returns at once, true when a sound was set going. Its
    // stream closes once the device has taken the sound and 150 ms of
    // silence, or after `k_blip_wait_limit` if the device never does.
    static bool blip();
    static constexpr std::chrono::seconds k_blip_wait_limit{5};

    // Where tones get their output stream: none until the application (or
    // a test) puts one in; an empty opener puts none back. Main thread only.
    static void use_opener(audio::Opener opener);

    Ringer(Ringer&&) noexcept = default;
    Ringer& operator=(Ringer&&) noexcept;
    Ringer(const Ringer&) = delete;
    Ringer& operator=(const Ringer&) = delete;
    ~Ringer();

    bool incoming() const { return incoming_; }

    struct Playing;

private:
    Ringer(bool incoming, std::shared_ptr<Playing> playing) : incoming_(incoming), playing_(std::move(playing)) {}
    void stop();

    bool incoming_ = false;
    std::shared_ptr<Playing> playing_;
};

}  // namespace tarnwick::call
