/*
 * Forwards to the theme's font cache; a face baked here becomes Dear ImGui's default font when
 * none is set.
 */
#include "shell/fonts.hpp"

#include "theme/fonts.hpp"

namespace tarnwick::shell {

int inter_face_index(int weight) { return theme::inter_face_index(weight); }

ImFont* add_inter(float pixels, int weight) {
    ImFont* f = theme::fonts().bake({pixels, weight, false});
    if (f && !ImGui::GetIO().FontDefault) ImGui::GetIO().FontDefault = f;
    return f;
}

}  // namespace tarnwick::shell
