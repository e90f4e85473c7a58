// What can be done to a message and how it is offered: the actions a
// message has, the floating toolbar beside it on hover (desktop) or under it
// after a tap (phone layout), and what each action does. A choice made while
// the list draws is carried out after the list has put its messages back,
// so whatever it changes in them stays.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/msg.hpp"
#include "icons/icon.hpp"
#include "ui/conversation/message_row.hpp"
#include "kit/id.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

struct Action {
    icons::Icon icon;
    std::string_view name;  // the tooltip, and what decides the effect
    bool operator==(const Action&) const = default;
};
std::vector<Action> actions_of(const app::Msg& msg, bool room);

// Buttons 30 wide, 1 apart, 3 free at each end; 34 high.
float toolbar_width(std::size_t actions);
// The desktop toolbar: left of an own bubble, right of another's, kept
// inside the list's edges (another's row without a bubble anchors to the
// whole column, which would put it past the right edge), centred on the
// anchor but not above it.
ImRect desktop_toolbar_rect(const ImRect& anchor, float width, bool mine, float list_left, float list_right,
                            float visible_top, float visible_bottom);
// The phone toolbar's corner: under the anchor, or above it when it would
// reach past the list's visible bottom.
ImVec2 phone_toolbar_pos(const ImRect& anchor, float width, bool mine, float list_left, float list_right,
                         float visible_bottom);

// A choice made on a row: an action's name, or "save-edit" / "cancel-edit".
struct RowChoice {
    std::string message_id;
    std::string name;
    std::string text;         // the message's text
    std::string sender_name;
    ImRect button;            // the clicked button (React anchors its popup there)
};
// A later choice in the same frame replaces an earlier one.
void choose(RowChoice choice);
// Carries out the choice of this frame, if any; the list calls it once its
// messages are back in the state.
void apply_row_choice(app::App& app);

// The toolbar logic of one drawn row (not for deleted messages): the phone
// toolbar opens and draws here, the desktop one is queued for draw_toolbars.
// The pointer over `row` shows it; it stands beside `bubble`, or beside the
// message's `column` when no bubble was drawn (an empty `bubble`).
void row_toolbar(app::App& app, kit::Id list, const app::Msg& msg, const Thread& thread, const ImRect& row,
                 const ImRect& column, const ImRect& bubble, bool bubble_clicked);
// Draws the desktop toolbars queued this frame over the rows, clipped to
// the list; inside the list's scroll area, after the rows.
void draw_toolbars(app::App& app, kit::Id list);

}  // namespace tarnwick::ui::chat
