// The desktop's light or dark preference. On Linux: the freedesktop
// appearance setting (org.freedesktop.appearance color-scheme) read from the
// desktop portal over the session bus and followed through its change
// signal. No portal or no preference reads as unknown.
#pragma once
#include <cstdint>
#include <functional>

namespace tarnwick::platform {

enum class ColorScheme : std::uint8_t { unknown, light, dark };

// Starts following the setting on the GLib loop; a later call only replaces
// `changed`, which is called on that thread whenever the value changes.
void watch_color_scheme(std::function<void()> changed);

// The value as last read; unknown until the portal has answered.
ColorScheme color_scheme();

// The portal's number: 1 prefers dark, 2 prefers light, anything else none.
ColorScheme color_scheme_of(std::uint32_t value);

}  // namespace tarnwick::platform
