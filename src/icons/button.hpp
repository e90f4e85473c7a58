// The round icon button: a square that senses clicks, a circle behind the
// glyph while hovered. Keeps no state; colours come from the caller.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "icons/icon.hpp"
#include "icons/texture_cache.hpp"

namespace tarnwick::icons {

// The hover circle's colours; the kit passes the active palette's
// control_hover_bg and border. The defaults are faint white for dark grounds.
struct ButtonLook {
    ImU32 hover_fill = IM_COL32(255, 255, 255, 23);
    ImU32 hover_stroke = IM_COL32(255, 255, 255, 20);
};

struct ButtonResponse {
    bool clicked = false;
    bool hovered = false;
    ImVec2 min{}, max{};
};

// A square button of `side` points at the layout cursor with the glyph at
// half the side, centred. `id` must be the same every frame.
ButtonResponse button(std::string_view id, Icon icon, ImU32 tint, float side, const ButtonLook& look = {});

// Paints the button's look over `bb` without taking input: for a control
// whose clicks another widget senses (a close mark inside a clickable row).
void paint_button(ImDrawList* painter, const ImRect& bb, Icon icon, ImU32 tint, bool hovered,
                  const ButtonLook& look = {});

// The same, taking the glyph's texture from `cache`.
ButtonResponse button(std::string_view id, Icon icon, ImU32 tint, float side, const ButtonLook& look,
                      TextureCache& cache);

}  // namespace tarnwick::icons
