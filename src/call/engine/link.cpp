/*
 * Folds one connection state into the call's Link and returns what the session must do about it.
 * An event is told only when link.up differs from its value on entry.
 */
#include "call/engine/link.hpp"

namespace tarnwick::call::engine {

LinkStep on_link_state(Link& link, PcState state, bool from_media, bool previous_held) {
    LinkStep step;
    const bool was_up = link.up;
    const bool lost = state == PcState::Disconnected || state == PcState::Failed;
    if (lost && !from_media && previous_held && link.up) {
        // A restart that fails while the old path carries the call is no loss.
        step.counts = false;
        return step;
    }
    if (state == PcState::Connected) {
        // During a restart the call may already be up: the new connection then rearms the watch
        // and reports its path, but tells no event.
        if (!from_media && !link.peer_connected) {
            link.peer_connected = true;
            link.up = true;
            step.rearm = true;
            step.path = PathFrom::Current;
        } else if (!link.up) {
            link.up = true;
            step.rearm = true;
            // Media came back before the new connection did, so the kept one carries it.
            step.path = previous_held && !link.peer_connected ? PathFrom::Previous : PathFrom::Current;
        }
    } else if (lost) {
        link.up = false;
    }
    if (link.up != was_up) {
        step.lost = !link.up;
        step.tell = link.up ? CallEvent{CallEvent::Connected{}} : CallEvent{CallEvent::Unstable{}};
    }
    return step;
}

}  // namespace tarnwick::call::engine
