// The toolkit layer over Dear ImGui, in one include. What each header holds:
//
//   id.hpp          Id, id_of(): widget ids independent of Dear ImGui's id stack
//   colour.hpp      Rgba (premultiplied), scaled(), mix(), to_draw(), the opacity stack
//   memory.hpp      remember() / recall() / forget(): typed per-id memory
//   keep.hpp        keep<T>(): an object kept under an id (row heights)
//   anim.hpp        animate_bool(), spinner()
//   input.hpp       key_pressed(), take_key() (key ownership), pointer presses
//   focus.hpp       request_focus(), has_focus(), nothing_focused()
//   interact.hpp    interact() -> Response for hand-drawn widgets; hover_text()
//   widget_log.hpp  the per-frame log of widgets the tests read
//   layout.hpp      allocate(), space(), rows: right-to-left, centred, wrapping
//   panels.hpp      screen, panels, central panel, regions, floating areas, layers
//   overlay.hpp     modals with a backdrop, popups anchored to a widget
//   scroll.hpp      scroll areas: stick-to-end, scroll-into-view, overlay bar
//   paint_slot.hpp  reserve a place in a draw list, fill it later
//
// Everything here runs on the main thread inside a frame. Repaint requests,
// which any thread may make, are the base's (base/repaint.hpp).
#pragma once

#include "kit/anim.hpp"
#include "kit/colour.hpp"
#include "kit/focus.hpp"
#include "kit/id.hpp"
#include "kit/input.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/keep.hpp"
#include "kit/memory.hpp"
#include "kit/overlay.hpp"
#include "kit/paint_slot.hpp"
#include "kit/panels.hpp"
#include "base/repaint.hpp"
#include "kit/scroll.hpp"
#include "kit/widget_log.hpp"
