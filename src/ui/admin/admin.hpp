// The administration page: the service's rooms, user accounts and the users
// active in a room right now, for administrators. Drawn again every frame
// from the application state; a change is only recorded in
// `App::admin_confirm`, and the router shows its confirmation after the page.
//
// Index, in on-screen order
//   page()                        the page: phone_page() or desktop_page()
//   content()                     the selected tab's body
//   rooms(), active()             the Rooms and Active Users tabs
//   users(), user_controls()      the Users tab with its search
//   role_control(), role_menu()   a super-administrator's role menu on a user row
//   confirm_modal()               the pending change's confirmation
//   title(), empty(), badge(), small_icon(), card()   blocks the tabs share
//   (table.hpp)                   the table grid
//   (rows.hpp)                    reading the service's loose row objects
#pragma once
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "icons/icon.hpp"
#include "kit/colour.hpp"
#include "kit/interact.hpp"

namespace tarnwick::app {
struct App;
}  // namespace tarnwick::app

namespace tarnwick::ui::admin {

void page(app::App& app);
void phone_page(app::App& app);
void desktop_page(app::App& app);
void content(app::App& app, bool phone);

void rooms(app::App& app, bool phone);
void active(app::App& app, bool phone);
void users(app::App& app, bool phone);
// The download and delete buttons of a phone card, right to left.
void user_controls(app::App& app, std::optional<std::int32_t> id, std::string_view name);

// The role cell of a user row: "You" on the own row, else the current role
// as a button opening a menu of the three roles. `id` is none when the row's
// id does not fit an account id: the control is then inert.
void role_control(app::App& app, const nlohmann::json& row, std::optional<std::int32_t> my_id,
                  std::optional<std::int32_t> id, std::string_view name);
// The menu of the role button that was clicked, in front of the page.
void role_menu(app::App& app);

// The confirmation of `App::admin_confirm`, when one is pending: confirming
// runs it, Cancel, Escape or the backdrop drop it.
void confirm_modal(app::App& app);

// A tab's title with an optional count, then 16 points of space.
void title(std::string_view text, std::optional<std::size_t> count);
void empty(std::string_view text);
// A pill 22 high with the text at 11 points: left edge at `left`, middle at `cy`.
void badge(ImDrawList* dl, std::string_view text, kit::Rgba fill, kit::Rgba ink, float left, float cy);
// The width `badge` gives `text`.
float badge_width(std::string_view text);
// A 34 by 32 icon button, plain or in the danger colours.
kit::Response small_icon(kit::Id id, icons::Icon icon, bool danger, std::string_view tip, bool enabled = true);
// A phone card: the body at the full width inside a framed surface.
void card(kit::Id id, const std::function<void()>& body);
// A phone card's first line: the name at 15 points, weight 600, then "#{}"
// with the id; a name too long for the card ends with "…" inside it.
void card_head(kit::Id id, std::string_view name, std::int64_t shown_id);

}  // namespace tarnwick::ui::admin
