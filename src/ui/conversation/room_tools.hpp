// The room header's right-hand side: the tool buttons (options, invite,
// members, the private-message bell, pins, tasks, shared files, history
// search) and the options menu, whose entries follow the user's rights in
// the room. The buttons only flip the flags that the details pane and the
// dialogs read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::app {
struct App;
}
namespace tarnwick::tasks {
struct Tasks;
}

namespace tarnwick::ui::chat {

// What the user may do in a room, from its record; a room the list does not
// hold counts as one the user belongs to with no other right.
struct RoomRights {
    bool is_private = false;
    bool is_member = true;
    bool is_owner = false;
    bool can_manage = false;
    bool can_delete = false;
};
RoomRights room_rights(const app::App& app, std::int32_t room_id);

enum class RoomEntry : std::uint8_t {
    SearchHistory,
    SharedFiles,
    PinnedMessages,
    InvitePeople,
    Rename,
    ClearHistory,
    LeaveForGood,
    DeleteRoom,
    NothingToChange,
};
// The options menu's entries in order. Compact headers move three tools in.
std::vector<RoomEntry> room_menu(const RoomRights& rights, bool compact);
// An entry's text; `pins` is the number of pinned messages.
std::string room_entry_text(RoomEntry entry, std::size_t pins);

struct MemberCount {
    std::size_t online = 0, total = 0;
};
MemberCount member_count(const app::App& app);

struct TaskCount {
    std::size_t done = 0, blocked = 0, total = 0;
};
TaskCount task_count(const tasks::Tasks& tasks);

// The tools from the right edge leftwards, in the current row; the options
// button opens the menu that `room_menus` draws.
void room_tools(app::App& app, std::int32_t room_id, bool compact);
// The options menu and the bell's menu while open; after the header.
void room_menus(app::App& app, std::int32_t room_id, const std::string& title, bool compact);

}  // namespace tarnwick::ui::chat
