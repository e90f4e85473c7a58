// The interface font: Inter's variable build, embedded; weights through its
// named instances (100 to 900 in steps of 100).
#pragma once
#include <imgui.h>

namespace tarnwick::lib {

// The FreeType face index of the named instance nearest to `weight`.
int inter_face_index(int weight);

// Adds Inter at `pixels` and `weight` to the current context's atlas; nothing
// when the embedded font is missing (Dear ImGui's own font stands in).
ImFont* add_inter(float pixels, int weight);

}  // namespace tarnwick::lib
