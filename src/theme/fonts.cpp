#include "theme/fonts.hpp"

#include <imgui.h>

#include "lib/fonts.hpp"

namespace tarnwick::theme {

void install_fonts() {
    if (ImFont* f = lib::add_inter(15.f, 400)) ImGui::GetIO().FontDefault = f;
}

}  // namespace tarnwick::theme
