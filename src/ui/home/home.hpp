// The home screen of a signed-in user and the pieces it shares with the
// side list beside an open conversation, in on-screen order. Each draws
// from `app::App` every frame and keeps nothing but the toolkit's per-id
// memory; clicks in a list are acted on after its scroll area has closed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "icons/icon.hpp"
#include "protocol/room_records.hpp"
#include "kit/segmented.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::home {

// The whole dashboard in the current (central) area: top bar, cards.
void dashboard(app::App& app);
// The floating bar at the top: mark, product word, and at its right end the
// account button, the requests pill and the connection dot.
void topbar(app::App& app, bool phone);
// The phone layout's switch between the lists; the segment clicked, if any.
std::optional<std::size_t> phone_nav(std::span<const kit::Segment> segments, std::size_t selected);

// The card bodies, drawn inside a card the dashboard has placed.
void conversations(app::App& app);
void rooms(app::App& app);
void contacts(app::App& app);

// The left column beside an open conversation on a wide window: rooms while
// a room is open (with the room search), conversations otherwise.
void side_list(app::App& app);

// One conversation row over the full available width; true when clicked.
bool conversation_row(app::App& app, std::string_view key, std::string_view name, float avatar,
                      std::string_view preview, std::optional<std::string_view> photo, std::uint32_t unread,
                      std::string_view time, bool selected);
// The second line of a conversation row: "Direct message" for an empty
// preview, line breaks shown as spaces.
std::string preview_text(std::string_view preview);

// The rooms to list for the current room query: the service's results once
// they answer it, else the own list filtered by name. `rooms` points into
// `app.rooms` or into `found`, and lives as long as both.
struct SearchedRooms {
    std::vector<protocol::RoomInfo> found;
    std::vector<const protocol::RoomInfo*> rooms;
    bool from_server = false;
};
SearchedRooms searched_rooms(app::App& app);
// The own list filtered by a query (trimmed, any case); all for an empty one.
std::vector<const protocol::RoomInfo*> filter_rooms(const std::vector<protocol::RoomInfo>& rooms,
                                                    std::string_view query);
// The caption "Search results".
void search_label();

// A centred block: icon on a disc, title, wrapped hint.
void empty(icons::Icon icon, std::string_view title, std::string_view hint);
// A caption in capitals with a count pill.
void group_label(std::string_view caption, long count);

// The pill with the user's avatar and name that opens the account menu;
// `compact` leaves the name out.
void account_button(app::App& app, bool compact);
// The menu the account button opened, in front of the screen; drawn after
// the top bar's rows have ended.
void account_menu(app::App& app);
// A dot by the state of the live connection; nothing while connected.
void connection_dot(app::App& app);

}  // namespace tarnwick::ui::home
