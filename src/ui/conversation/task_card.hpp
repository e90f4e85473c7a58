// The frame a room shows instead of a bubble for a task-list post: as wide
// as the list's title and first items need (200 to 380 points, within the
// column), filled over an opaque layer so the translucent fill stays
// readable, holding the task card (ui/tasks/card.hpp).
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string_view>

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

// The card's outer width for list `list_id` (titled `title` when the room's
// lists don't hold it), at most `max_width`.
float task_card_width(const app::App& app, std::int32_t list_id, std::string_view title, float max_width);

// Draws the card with its left edge at `left` and 2 points below `top`
// (own posts pass the left edge that puts it flush right); returns the
// card's rectangle.
ImRect task_card_frame(app::App& app, std::int32_t list_id, std::string_view title, float left, float top,
                       float width);

}  // namespace tarnwick::ui::chat
