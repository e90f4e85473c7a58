// The full-width tab strip. It reports the segment clicked this frame and
// leaves the selection to the caller.
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "icons/icon.hpp"

namespace tarnwick::ui::kit {

struct Segment {
    std::string_view label;
    long count = 0;  // a badge when above 0
    std::optional<icons::Icon> icon;
};

// The index clicked this frame (the last one when several were), else nothing.
std::optional<std::size_t> segmented(std::span<const Segment> segments, std::size_t selected, float height,
                                     float font_size);

}  // namespace tarnwick::ui::kit
