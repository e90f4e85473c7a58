// Surfaces and passive pieces every screen shares: the card (shadow,
// under-fill, surface), its heading row, the horizontal rule and a single
// line of text fitted to a width. Nothing is kept.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string_view>

#include "icons/icon.hpp"
#include "kit/colour.hpp"
#include "kit/id.hpp"
#include "kit/interact.hpp"

namespace tarnwick::ui::kit {

// Shadow, under-fill and surface of a card at `rect` (takes no space).
void card_bg(ImDrawList* dl, const ImRect& rect);
// The card background at `rect`, then `body` in a child area inside it
// shrunk by `padding`, top to bottom.
void card_at(Id id, const ImRect& rect, float padding, const std::function<void()>& body);
// A row one interaction height high: a 15-point icon and the text in capitals.
Response card_heading(icons::Icon icon, std::string_view text);
// The full available width by 9 points with a 1-point line at mid-height.
void rule();
// The text fitted to `max_width` with "…", as one unwrapped label.
Response text_line(std::string_view text, Rgba colour, float size, int weight, float max_width);

}  // namespace tarnwick::ui::kit
