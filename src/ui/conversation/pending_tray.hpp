// The files waiting to be sent, above the composer's field: a chip per file
// with its picture or icon, name and size and a remove button, "Remove
// all", and a reminder that they go with the next Send.
#pragma once
#include <cstdint>
#include <string>

#include "net/picked.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

// A waiting file's size in bytes: its length on disk (0 when it cannot be
// read), or the bytes held in memory.
std::int64_t picked_size(const net::Picked& file);

// Drawn while `app::App::attachments` is not empty; removals are carried
// out after the tray.
void pending_tray(app::App& app);

}  // namespace tarnwick::ui::chat
