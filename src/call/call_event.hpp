// call::CallEvent: what a call's engine reports to the application, and
// call::emit, the one way an engine hands an event over (the event, then a
// repaint so the next frame takes it).
#pragma once
#include <functional>
#include <string>
#include <variant>

#include "base/channel.hpp"

namespace tarnwick::call {

struct CallEvent {
    struct Connected {
        bool operator==(const Connected&) const = default;
    };
    // Disconnected or failed; the engine tries to recover.
    struct Unstable {
        bool operator==(const Unstable&) const = default;
    };
    // The session ended; reasons about the audio device begin with "audio:".
    struct Ended {
        std::string reason;
        bool operator==(const Ended&) const = default;
    };
    std::variant<Connected, Unstable, Ended> kind;
    bool operator==(const CallEvent&) const = default;
};

// A repaint request that any thread may make.
using Repaint = std::function<void()>;

// Sends the event, then asks for a repaint; once the application's end is
// gone the event is dropped and no repaint is asked for.
void emit(const Sender<CallEvent>& events, const Repaint& repaint, CallEvent event);

}  // namespace tarnwick::call
