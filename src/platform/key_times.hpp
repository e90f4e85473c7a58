// Key presses that share one server time. Tools that type for a person
// (auto-typers, remote desktops, on-screen keyboards) send a chord's
// modifier and key in the same millisecond, and the window system library
// drops a key press stamped with the same time as the press before it (it
// takes it for an input method's copy). On X11 a hook on the display's
// event conversion, ahead of the library, gives such a press the next
// millisecond; an input method's copy is made from the converted event, so
// it still carries its original's time and is still dropped. Without an X11
// display nothing changes.
#pragma once

namespace tarnwick::platform {

// Starts keeping the key presses of `x11_display` (a Display*) apart, once.
void keep_key_presses_apart(void* x11_display);

// The time a key press stamped `time` is given when the press before it was
// given `last` (X server milliseconds, which wrap).
unsigned long key_press_time(unsigned long last, unsigned long time);

}  // namespace tarnwick::platform
