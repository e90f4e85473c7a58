// The room details pane: the sections that the room header's tools switch
// on (tasks, shared files, members, pinned messages, history search), as a
// column beside the conversation on a wide window or as a page of its own
// on a narrow one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "icons/icon.hpp"
#include "protocol/room_records.hpp"

namespace tarnwick::app {
struct App;
struct Msg;
}

namespace tarnwick::ui {

// Whether any section is switched on for an open room.
bool details_wanted(const app::App& app);
// The column's width while it shows.
float details_width(const app::App& app);

// The wide layout's column, `width` points, on the right of the region.
void side_details(app::App& app, float width);
// The narrow layout's page in place of the conversation.
void details_page(app::App& app);
// The pane's content in either layout.
void details(app::App& app);
void details_body(app::App& app);

// A section's heading; true when its close button was clicked.
bool panel_heading_with(icons::Icon icon, std::string_view title, bool show_count, long count,
                        std::optional<std::string> side = std::nullopt);

// One row of the members list.
struct MemberRow {
    std::string name;
    std::string handle;
    std::optional<std::string> photo;
    std::optional<std::string_view> chip;  // "Owner" or "Admin"
    std::int32_t id = 0;
    bool online = false;
};
// The open room's members: online first, then by lower-cased name, ties in
// the list's order.
std::vector<MemberRow> member_rows(const app::App& app, std::int32_t room_id);
// The same rows kept from one frame to the next, made again only when what
// they are made of changes (the members, their presence, names the user
// gave them, the room's owner, who is signed in).
const std::vector<MemberRow>& kept_member_rows(const app::App& app, std::int32_t room_id);
void members_panel(app::App& app, const std::vector<MemberRow>& rows);

// The second line of a shared file: uploader, date and size, empty parts
// left out.
std::string file_size_text(std::int64_t bytes);
std::string file_date_text(std::string_view created_at);
std::string file_line(const protocol::RoomFile& file);
// The clicked file, if any.
std::optional<protocol::RoomFile> files_panel(app::App& app);
// A click on a shared file: pictures go to the viewer; other files are
// saved like an attachment, since the viewer only shows pictures.
void open_shared_file(app::App& app, const protocol::RoomFile& file);

// A pinned message's text as listed: "📎" for one that only carries files.
std::string pin_text(const app::Msg& msg);
// The text of a pin or a search hit on one line: line breaks made spaces,
// at most 160 characters.
std::string one_line(std::string_view text);
void pins_panel(app::App& app);

// What the history search does this frame for the field's text.
struct SearchStep {
    enum class Shown : std::uint8_t { TypeMore, Hits, NoMatch, Waiting };
    std::optional<std::string> send;  // a new query to send
    Shown shown = Shown::Waiting;
};
SearchStep search_step(std::string_view query, std::string_view sent, std::string_view done, bool has_hits,
                       bool in_room);
void search_panel(app::App& app);

// The task lists' place in the pane; `whole_height`: no other section shows.
void task_panel(app::App& app, bool whole_height);

}  // namespace tarnwick::ui
