#include "platform/drags.hpp"

#include <atomic>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

// Xlib's hook on converting wire events; its own header (Xlibint.h) does
// not build as C++.
extern "C" Bool (*XESetWireToEvent(Display* display, int event_number,
                                   Bool (*proc)(Display*, XEvent*, xEvent*)))(Display*, XEvent*, xEvent*);

namespace tarnwick::platform {
namespace {

std::atomic<bool> g_over{false};
std::atomic<bool> g_changed{false};

struct Atoms {
    Atom enter = None, position = None, leave = None, drop = None, uri_list = None;
};
Atoms g_atoms;
Bool (*g_previous)(Display*, XEvent*, xEvent*) = nullptr;

void set_over(bool over) {
    if (g_over.exchange(over) != over) g_changed = true;
}

// Runs inside Xlib's event reading with the display locked: it must call
// no Xlib function, so it only looks at the converted event.
Bool convert(Display* display, XEvent* out, xEvent* wire) {
    const Bool kept = g_previous ? g_previous(display, out, wire) : False;
    if (!kept || out->type != ClientMessage) return kept;
    const XClientMessageEvent& m = out->xclient;
    if (m.message_type == g_atoms.enter) {
        // Up to three offered types ride in the message; with more (bit 0)
        // the list sits in a property this hook may not read, and file
        // managers offer many: count those as files too.
        bool files = (m.data.l[1] & 1) != 0;
        for (int i = 2; i < 5; ++i) files = files || static_cast<Atom>(m.data.l[i]) == g_atoms.uri_list;
        set_over(files);
    } else if (m.message_type == g_atoms.leave || m.message_type == g_atoms.drop) {
        set_over(false);
    }
    return kept;
}

}  // namespace

void watch_drags(void* x11_display) {
    auto* display = static_cast<Display*>(x11_display);
    if (!display || g_atoms.enter != None) return;
    g_atoms.enter = XInternAtom(display, "XdndEnter", False);
    g_atoms.position = XInternAtom(display, "XdndPosition", False);
    g_atoms.leave = XInternAtom(display, "XdndLeave", False);
    g_atoms.drop = XInternAtom(display, "XdndDrop", False);
    g_atoms.uri_list = XInternAtom(display, "text/uri-list", False);
    g_previous = XESetWireToEvent(display, ClientMessage, &convert);
}

bool files_dragged_over() { return g_over; }

bool take_drag_change() { return g_changed.exchange(false); }

}  // namespace tarnwick::platform
