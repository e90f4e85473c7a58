// The quick-reaction popup: six fixed emoji and "More emoji" in a pill
// above the React button that opened it (below when there is no room).
// A pick reacts, is noted as recent and closes the message's toolbar; "More
// emoji" hands over to the full picker against the popup.
#pragma once
#include <array>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

extern const std::array<std::string_view, 6> QUICK_REACTIONS;

// The popup's corner for an anchor, in the window's content rectangle.
ImVec2 quick_reactions_place(const ImRect& anchor, const ImRect& content);

// Drawn while `app::App::reaction_menu` holds a message.
void quick_reactions(app::App& app);

}  // namespace tarnwick::ui::chat
