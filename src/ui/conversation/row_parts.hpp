// What the parts under a message's bubble (link card, attachments,
// reactions, toolbar) share: the salt of a message's widget ids, a cached
// one-style text, and the rectangle of a column's flush-right item.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "theme/text.hpp"
#include "theme/text_layout.hpp"

namespace tarnwick::ui::chat {

std::int64_t message_key(const std::string& id);

std::shared_ptr<const theme::Galley> text_galley(std::string_view text, theme::Rgba colour, float size, int weight,
                                                 float wrap = INFINITY, std::size_t rows = SIZE_MAX);

// A picture `picture` pixels big painted to cover `r` (cropped to its
// centre), with rounded corners.
void cover_image(ImDrawList* dl, const ImRect& r, ImTextureID texture, ImVec2 picture, float radius,
                 ImDrawFlags corners);

}  // namespace tarnwick::ui::chat
