#include "platform/key_times.hpp"

#include <cstdint>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

// Xlib's hook on converting wire events; its own header (Xlibint.h) does
// not build as C++.
extern "C" Bool (*XESetWireToEvent(Display* display, int event_number,
                                   Bool (*proc)(Display*, XEvent*, xEvent*)))(Display*, XEvent*, xEvent*);

namespace tarnwick::platform {
namespace {

Bool (*g_previous)(Display*, XEvent*, xEvent*) = nullptr;
Display* g_display = nullptr;
unsigned long g_last = 0;
bool g_seen = false;

// Runs inside Xlib's event reading with the display locked (one reader at
// a time): it calls no Xlib function and only changes the converted event.
Bool convert(Display* display, XEvent* out, xEvent* wire) {
    const Bool kept = g_previous ? g_previous(display, out, wire) : False;
    if (!kept || out->type != KeyPress) return kept;
    if (g_seen) out->xkey.time = key_press_time(g_last, out->xkey.time);
    g_last = out->xkey.time;
    g_seen = true;
    return kept;
}

}  // namespace

unsigned long key_press_time(unsigned long last, unsigned long time) {
    // Server time is a 32-bit count that wraps: "not after" is judged on
    // the signed difference.
    const auto ahead = static_cast<std::int32_t>(static_cast<std::uint32_t>(time) - static_cast<std::uint32_t>(last));
    return ahead > 0 ? time : static_cast<std::uint32_t>(last + 1);
}

void keep_key_presses_apart(void* x11_display) {
    auto* display = static_cast<Display*>(x11_display);
    if (!display || g_display == display) return;
    g_display = display;
    g_previous = XESetWireToEvent(display, KeyPress, &convert);
}

}  // namespace tarnwick::platform
