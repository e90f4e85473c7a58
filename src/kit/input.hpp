// The frame's input as widgets read it: key presses with the modifier rule of
// the screens, taking a press so that widgets drawn later in the frame no
// longer see it (Dear ImGui's key ownership), and pointer presses.
//
// Index
//   Mods                    Shift, Alt, Command (Control on this platform)
//   key_pressed()           test a press, without taking it
//   take_key()              test and take a press
//   pointer_pressed()       any pointer button went down this frame
//   pointer_pos()           the latest pointer position, if there is one
//   pressed_outside()       a press this frame outside every given rectangle
//   scroll_delta()          this frame's wheel movement in points, and when it last moved
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <initializer_list>
#include <optional>

#include "kit/id.hpp"

namespace tarnwick::ui::kit {

enum Mods : unsigned { k_no_mods = 0, k_shift = 1, k_alt = 2, k_command = 4 };
constexpr Mods operator|(Mods a, Mods b) { return Mods(unsigned(a) | unsigned(b)); }

// Whether the held modifiers satisfy `wanted`: Command must match exactly;
// Shift and Alt must be held when wanted and are ignored when not.
bool mods_match(Mods wanted);

// `key` was pressed (or repeated) this frame with matching modifiers and no
// widget drawn earlier this frame has taken it.
bool key_pressed(ImGuiKey key, Mods mods = k_no_mods);
// As key_pressed, and when true the press is taken: every later reader in
// this frame (key_pressed, take_key, Dear ImGui's own widgets) sees nothing.
// `owner` is the taking widget's id (not 0).
bool take_key(Id owner, ImGuiKey key, Mods mods = k_no_mods);

// A pointer button went down this frame.
bool pointer_pressed();
// The latest pointer position; nothing when the pointer is not over the window.
std::optional<ImVec2> pointer_pos();
// A pointer button went down this frame at a known position that lies in
// none of `rects` (the popup rule: outside the popup and its anchor).
bool pressed_outside(std::initializer_list<ImRect> rects);

// Points a scroll area moves per wheel notch.
inline constexpr float k_wheel_points = 50.f;
// This frame's wheel movement in points (positive: the content moves down,
// as when scrolling up), and the input time it last moved (0: never).
ImVec2 scroll_delta();
double last_scroll_time();

}  // namespace tarnwick::ui::kit
