// The icon button of the headers, optionally with a text label and a count
// badge at its top-right corner.
#pragma once
#include <optional>
#include <string_view>

#include "icons/icon.hpp"
#include "kit/colour.hpp"
#include "kit/interact.hpp"

namespace tarnwick::ui::kit {

struct ToolBadge {
    long count = 0;        // shown when above 0; "99+" above 99
    bool flagged = false;  // warning colours in place of the accent
};

// The badge's width for a text of width `text_width`.
float tool_badge_width(float text_width);

Response tool_ink(icons::Icon icon, bool active, std::optional<std::string_view> label, float size,
                  std::optional<Rgba> label_colour = std::nullopt, std::optional<ToolBadge> badge = std::nullopt);

}  // namespace tarnwick::ui::kit
