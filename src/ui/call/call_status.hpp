// What the call views say about a call: its state by phase or, once
// connected, its running time; and the pulse around a ringing avatar.
#pragma once
#include <chrono>
#include <string>

#include "app/types.hpp"
#include "theme/palette.hpp"

namespace tarnwick::ui {

// The dark glyph on the green Accept buttons.
inline constexpr theme::Rgba k_on_success = theme::rgba(0x07130EFF);

struct CallStatus {
    std::string text;
    theme::Rgba colour;
};

// "m:ss" of whole seconds; the minutes keep counting past an hour.
std::string running_time(std::chrono::seconds elapsed);

// The status line of `call` at `now` in the palette's colours.
CallStatus call_status(const app::CallState& call, app::TimePoint now, const theme::Palette& p);

// The pulse ring at input time `seconds` around an avatar of diameter
// `diameter`: its radius and its colour (the accent line faded with it).
// It grows and shrinks a whole pixel (`pixels_per_point`) at a time, its
// fade with it, so a frame between two steps would draw the same ring.
struct Pulse {
    float radius = 0;
    theme::Rgba colour;
};
Pulse pulse_at(double seconds, float diameter, const theme::Palette& p, float pixels_per_point = 1);
// The pixels the ring has grown by at `seconds`: the step it is drawn at.
long pulse_step(double seconds, float pixels_per_point);
// Seconds of one cycle of the pulse.
inline constexpr double k_pulse_cycle = 3.14159265358979323846;

}  // namespace tarnwick::ui
