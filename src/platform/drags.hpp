// Whether files are being dragged over the program's window, before any
// drop. The window system library reports only the drop itself; on Linux
// (X11) the drag-and-drop protocol's messages to the window (XdndEnter,
// XdndPosition, XdndLeave, XdndDrop) are seen through a hook on the
// display's event conversion, ahead of the library, which still answers
// them. Without an X11 display nothing is ever dragged over.
#pragma once

namespace tarnwick::platform {

// Starts watching the drag messages of `x11_display` (a Display*), once.
void watch_drags(void* x11_display);

// A drag that offers files is over the window (entered, not yet left or dropped).
bool files_dragged_over();

// True once after each change of files_dragged_over(), so the frame loop
// draws a frame for it.
bool take_drag_change();

}  // namespace tarnwick::platform
