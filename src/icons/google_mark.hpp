// The identity provider's mark for the browser sign-in button: a ring open
// at the right in four colours with a bar into its centre, drawn from
// shapes (no picture file).
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

namespace tarnwick::icons {

// Paints the mark into the square `r` (its shorter side decides the size).
void google_mark(ImDrawList* dl, const ImRect& r);

}  // namespace tarnwick::icons
