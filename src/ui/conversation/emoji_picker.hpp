// The full emoji picker: a floating window against the button that opened
// it (a sheet along the bottom on a phone) holding a search field, group
// tabs and the catalogue's grids, recent emoji first; only the cells in
// view are drawn. Before the catalogue arrives it shows a fixed set of 40.
// A pick reacts to the target message (and closes) or goes into the
// composer (and stays open); either way it becomes a recent emoji.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/emoji_records.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

extern const std::array<std::string_view, 9> GROUP_TAB_EMOJI;
extern const std::array<std::string_view, 40> FALLBACK_EMOJI;

struct PickerPlace {
    ImRect rect;
    float cell = 38;
};
// Where the window goes and its cell size, against `anchor` in the
// window's content rectangle.
PickerPlace emoji_picker_place(const ImRect& anchor, const ImRect& content, bool narrow);

// A grid of `emoji`, `columns` wide in cells of `cell` points; draws only
// the cells in view. Returns the emoji clicked.
std::optional<std::string> emoji_grid(app::App& app, std::string_view salt, const std::vector<std::string>& emoji,
                                      float cell, int columns);

// What fills the window; returns the emoji picked this frame.
std::optional<std::string> emoji_picker_body(app::App& app, bool narrow, float width, float height, int columns,
                                             float cell, const protocol::EmojiData* catalogue);

// The window, drawn while `app::App::emoji_open`.
void emoji_picker(app::App& app);

}  // namespace tarnwick::ui::chat
