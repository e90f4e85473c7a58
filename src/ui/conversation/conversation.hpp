// The open conversation's area: its header on top, the retry bar along the
// very bottom while the connection keeps failing, the composer (or the
// locked bar) above it, and the message list in the rest. The area is where
// dropped files land. Beside it, on a wide window, a room's details pane
// takes its width on the right, giving way before the conversation does.
#pragma once
#include <cstdint>

namespace tarnwick::app {
struct App;
class Context;
}

namespace tarnwick::ui::chat {

// The conversation with the details pane's place, in the current region.
void conversation_screen(app::App& app, app::Context& ctx);
// The conversation area alone, in the current region.
void conversation(app::App& app, app::Context& ctx);
void retry_bar(app::App& app);
// Arms the question for leaving the room.
void ask_leave(app::App& app, std::int32_t room_id);

// How a region `free` points wide is shared between the details pane (which
// wants `pane` points, 0 when closed) and the conversation; neither is ever
// below zero, and the pane gives way first.
struct Widths {
    float pane = 0, conversation = 0;
};
Widths share_width(float free, float pane);

}  // namespace tarnwick::ui::chat
