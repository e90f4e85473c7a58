// Older entry points to the interface font, kept for callers that only need
// one face; the font cache in theme/fonts.hpp is the real owner.
#pragma once
#include <imgui.h>

namespace tarnwick::shell {

// The FreeType face index of Inter's named instance nearest to `weight`.
int inter_face_index(int weight);

// Bakes Inter at `pixels` and `weight` into the current context's atlas (between
// frames) and returns it; nothing when the embedded font is missing.
ImFont* add_inter(float pixels, int weight);

}  // namespace tarnwick::shell
