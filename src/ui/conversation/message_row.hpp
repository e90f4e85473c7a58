// One message of the open conversation as the list shows it: its column,
// the head (name, time, pin), the avatar in the gutter, the reply quote,
// the bubble (text, "Message deleted" or large emoji), the private
// conversation's time line; and the centred line of a call entry. Each
// draws at the window's cursor, moves it past what it drew and keeps
// nothing between frames.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/msg.hpp"
#include "kit/id.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

// What the list hands to every row of one conversation.
struct Thread {
    std::vector<std::string> names;  // mention names, longest first
    std::string me;                  // the signed-in user's display name
    bool room = false;
    bool narrow = false;
};

// What the bubble drew (empty when none) and whether it was clicked itself;
// and the screen y of the row's end (1 point below its content).
struct BubbleResult {
    ImRect rect{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    bool clicked = false;
    float bottom = 0;
};

// The row of a message that is not a call entry, `width` wide from `left`.
BubbleResult message_row(app::App& app, kit::Id list, const app::Msg& msg, const Thread& thread, bool continuation,
                         float left, float width);
// The centred line of a call entry; returns the screen y of its end.
float call_line(kit::Id list, const app::Msg& msg, float left, float width);

// The column of a row: its width and left edge.
struct Column {
    float left = 0, width = 0;
};
Column column_of(float left, float width, bool mine, const Thread& thread);

// How many emoji the text is made of when it is only one to three emoji
// (white space between them allowed); 0 otherwise.
std::size_t emoji_only(const std::string& text, const Thread& thread);

}  // namespace tarnwick::ui::chat
