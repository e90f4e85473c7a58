/*
 * Turns a call's phase into a line of text with its colour, and a clock reading into the pulse
 * ring. pulse_at builds on pulse_step, so the drawn ring and a repaint timed by the steps agree.
 */
#include "ui/call/call_status.hpp"

#include <fmt/format.h>

#include <cmath>

namespace tarnwick::ui {
namespace {

enum Phase : std::uint8_t { CallingOut = 0, RingingIn = 1, Connecting = 2, Connected = 3, Reconnecting = 4 };

}  // namespace

std::string running_time(std::chrono::seconds elapsed) {
    // A start time ahead of now counts as zero; 3725 seconds read "62:05".
    const long long s = std::max<long long>(elapsed.count(), 0);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

CallStatus call_status(const app::CallState& call, app::TimePoint now, const theme::Palette& p) {
    switch (call.phase) {
        case CallingOut: return {"Calling…", p.text_faint};
        case RingingIn: return {"Incoming voice call", p.success};
        case Connecting: return {"Connecting…", p.text_faint};
        case Connected: {
            const auto elapsed = call.started
                                     ? std::chrono::duration_cast<std::chrono::seconds>(now - *call.started)
                                     : std::chrono::seconds{0};
            return {running_time(elapsed), p.success};
        }
        default: return {"Reconnecting…", p.warning};
    }
}

namespace {

constexpr float k_pulse_reach = 10;  // points

}  // namespace

long pulse_step(double seconds, float pixels_per_point) {
    // Swings between 0 and 1 with a period of pi, matching k_pulse_cycle.
    const double u = (std::sin(2.0 * seconds) + 1.0) / 2.0;
    return std::lround(u * k_pulse_reach * pixels_per_point);
}

Pulse pulse_at(double seconds, float diameter, const theme::Palette& p, float pixels_per_point) {
    const float u = static_cast<float>(pulse_step(seconds, pixels_per_point)) / (k_pulse_reach * pixels_per_point);
    // Halfway out (u = 0.5), a 108-point avatar gets radius 54 + 8 + 5 = 67 and a line at 0.3
    // strength.
    return {diameter / 2 + 8 + k_pulse_reach * u, theme::scaled(p.accent_line, 0.5f - 0.4f * u)};
}

}  // namespace tarnwick::ui
