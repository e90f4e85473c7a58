// A message's attached files under its bubble: pictures as rounded
// thumbnails that open the media viewer, every other file as a card with
// its name, size and a save button. Own messages' files hug the right edge.
#pragma once
#include <imgui.h>

#include <string>
#include <string_view>

#include "app/msg.hpp"
#include "kit/id.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

// A type of at least 6 bytes beginning "image/".
bool is_picture(std::string_view mime);
// The size line of a file card ("… · save to play" for a video).
std::string file_size_line(const protocol::FileRef& file);
// The thumbnail's size for a picture of `source` pixels: within its box
// (150 x 120 when the message has several files, else 300 x 240, and the
// column's width), never enlarged.
ImVec2 thumbnail_size(ImVec2 source, bool several, float column_width);

// Draws the files below `top` in the column (left, width); returns the y
// of their end (`top` when the message has none).
float attachments(app::App& app, kit::Id list, const app::Msg& msg, float left, float width, float top);

}  // namespace tarnwick::ui::chat
