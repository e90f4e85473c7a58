// The reaction chips under a message: one per emoji with how many gave it,
// the user's own marked; a floating list of who reacted while the pointer
// rests on a chip (capped in height, it scrolls under the wheel once the
// pointer is on it); a click adds or withdraws the user's own reaction.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/msg.hpp"
#include "kit/id.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

// The floating list's size for these names: the widest name + 24 kept
// within 60..220 wide; 19.575 a name + 43 high, at most ten names tall.
ImVec2 reaction_tip_size(const std::vector<std::string>& names);
// Its top-left corner: above the chip, or below it when that would come
// within 6 points of the content's top; kept 6 points inside sideways.
ImVec2 reaction_tip_place(const ImRect& chip, ImVec2 size, const ImRect& content);

// Draws the chips below `top` in the column (left, width); returns the y of
// their end (`top` when no reaction has users).
float reactions(app::App& app, kit::Id list, const app::Msg& msg, float left, float width, float top);

}  // namespace tarnwick::ui::chat
