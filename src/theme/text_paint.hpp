// Painting laid-out text with the baked fonts. Reads the galley and the font
// cache; never lays out or bakes.
#pragma once
#include <imgui.h>

#include "theme/text_layout.hpp"

namespace tarnwick::theme {

// Paints `galley` with its top-left corner at `pos`, each glyph in its
// section's colour times `opacity`.
void paint_galley(ImDrawList* dl, const Galley& galley, ImVec2 pos, float opacity = 1.f);

}  // namespace tarnwick::theme
