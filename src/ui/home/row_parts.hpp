// Pieces the dashboard's lists and the side list share inside this folder:
// the unread dot, conversation rows at a given rectangle, and the whole
// conversation list. Not for other screens.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "theme/color.hpp"
#include "kit/id.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::home {

// A caption in capitals as one label in the layout.
void caps_label(std::string_view text, theme::Rgba colour, float size);

// Two discs: `outer` in the soft accent under `inner` in the accent.
void unread_dot(ImDrawList* dl, ImVec2 centre, float outer, float inner);
// The dot of an unread room with its hover area and "Unread messages".
void room_unread_dot(ImDrawList* dl, kit::Id id, ImVec2 centre);

bool conversation_row_at(app::App& app, const ImRect& r, std::string_view key, std::string_view name, float avatar,
                         std::string_view preview, std::optional<std::string_view> photo, std::uint32_t unread,
                         std::string_view time, bool selected);

// One row per conversation of `app.contacts`, `gap` apart; the peer id of
// the row clicked (the last one when several were). With
// `ignore_selected` a click on the open conversation's row is no click.
std::optional<std::string> conversation_list(app::App& app, float avatar, float gap, bool ignore_selected);

}  // namespace tarnwick::ui::home
