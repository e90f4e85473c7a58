// The "@" completions above the composer's field: which name is being
// typed before the cursor, the box of candidates for it, and what a pick
// makes of the text. Enter picks the first candidate, a click any of them.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/types.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

// The name being typed: the last "@" before the cursor (a character index)
// and what stands between it and the cursor. Nothing without an "@", or
// when that text is longer than 30 characters or holds white space.
struct MentionQuery {
    std::size_t at = 0;
    std::string query;
};
std::optional<MentionQuery> mention_query(std::string_view text, std::size_t cursor);

// The text with the "@" at `at` and the query up to `cursor` replaced by
// "@", the name and a space; `cursor` is where the caret then stands (in
// characters, just after the space).
struct MentionPick {
    std::string text;
    std::size_t cursor = 0;
};
MentionPick apply_mention(std::string_view text, std::size_t at, std::size_t cursor, std::string_view name);

// Draws the box of `candidates` ending 6 points above `field`; returns the
// name clicked, or candidate 0's when `enter` (Enter was taken for it).
std::optional<std::string> mention_box(app::App& app, const ImRect& field,
                                       const std::vector<app::MentionHit>& candidates, bool enter);

}  // namespace tarnwick::ui::chat
