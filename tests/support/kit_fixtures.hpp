// Minimal widgets for toolkit fixtures: a text button, a label and a
// single-line field, each logged like the real kit's widgets are.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

#include "kit/id.hpp"
#include "kit/interact.hpp"

namespace tarnwick::test {

// A framed text button, `size` or the text's plus padding; true when clicked.
ui::kit::Response fixture_button(std::string_view label, ImVec2 size = {0, 0});
// Plain text at the cursor.
void fixture_label(std::string_view text);
// A single-line field under `id`, honouring focus requests; true when the
// text changed this frame.
bool fixture_field(ui::kit::Id id, std::string& text, float width = 200);

}  // namespace tarnwick::test
