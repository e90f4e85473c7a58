/*
 * Draws the header's tools and the options menu from the same room rights and the same compact
 * flag, so that a tool dropped from the row turns up in the menu. Clicks and chosen entries mostly
 * set fields of the app, and opening the shared files also sends a request. The button call must
 * use the menu id that the menu call uses, and the menu call draws the bell's menu as well.
 * Rights, counts and labels are worked out afresh on each call.
 */
#include "ui/conversation/room_tools.hpp"

#include <fmt/format.h>

#include <optional>
#include <unordered_map>

#include "app/app.hpp"
#include "protocol/ids.hpp"
#include "tasks/state.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/conversation/header_menu.hpp"
#include "ui/conversation/pm_bell.hpp"
#include "kit/buttons.hpp"
#include "kit/layout.hpp"
#include "kit/menu_row.hpp"
#include "kit/tool_ink.hpp"

namespace tarnwick::ui::chat {
namespace {

const kit::Id k_menu = kit::id_of("room-options");

// The file list is requested on opening only; closing sends nothing. Both the tool button and the
// menu entry come through here, so they behave alike.
void toggle_files(app::App& app, std::int32_t room_id) {
    app.show_files = !app.show_files;
    if (app.show_files) app.net.rest(net::Rest{net::Rest::RoomFiles{room_id}});
}

// The plain panes are toggled, while renaming, clearing, leaving and deleting only record what is
// asked for, with the room id and, where needed, its title. Nothing is changed in the room from
// here.
void choose(app::App& app, RoomEntry entry, std::int32_t room_id, const std::string& title, const RoomRights& rights) {
    switch (entry) {
        case RoomEntry::SearchHistory: app.show_history = !app.show_history; return;
        case RoomEntry::SharedFiles: toggle_files(app, room_id); return;
        case RoomEntry::PinnedMessages: app.show_pins = !app.show_pins; return;
        case RoomEntry::InvitePeople: app.invite_open = true; return;
        case RoomEntry::Rename: app.rename_room = std::pair{room_id, title}; return;
        case RoomEntry::ClearHistory: app.clear_room = room_id; return;
        case RoomEntry::LeaveForGood: app.confirm = app::confirm::Leave{title, room_id, rights.is_private}; return;
        case RoomEntry::DeleteRoom: app.confirm = app::confirm::DeleteRoom{title, room_id}; return;
        case RoomEntry::NothingToChange: return;
    }
}

icons::Icon icon_of(RoomEntry entry) {
    switch (entry) {
        case RoomEntry::SearchHistory: return icons::Icon::Search;
        case RoomEntry::SharedFiles: return icons::Icon::File;
        case RoomEntry::PinnedMessages: return icons::Icon::Pin;
        case RoomEntry::InvitePeople: return icons::Icon::UserPlus;
        case RoomEntry::Rename: return icons::Icon::Edit;
        case RoomEntry::ClearHistory:
        case RoomEntry::DeleteRoom: return icons::Icon::Trash;
        case RoomEntry::LeaveForGood: return icons::Icon::Logout;
        case RoomEntry::NothingToChange: break;
    }
    return icons::Icon::X;
}

// Marks the entries that take something away, for the menu row's danger flag.
bool is_danger(RoomEntry entry) {
    return entry == RoomEntry::ClearHistory || entry == RoomEntry::LeaveForGood || entry == RoomEntry::DeleteRoom;
}

}  // namespace

// The first record with this id decides. Without one the defaults apply, and as they are not
// private, neither inviting nor leaving is offered.
RoomRights room_rights(const app::App& app, std::int32_t room_id) {
    for (const auto& r : app.rooms)
        if (r.id == room_id) return {r.is_private, r.is_member, r.is_owner, r.can_manage, r.can_delete};
    return {};
}

// The order of the pushes is the order on screen. A private room's plain member gets invite and
// leave; its owner is not offered leave. In a public room without further rights the full header
// leaves the list empty, so the placeholder is added, while a compact one always has its three
// tools.
std::vector<RoomEntry> room_menu(const RoomRights& rights, bool compact) {
    std::vector<RoomEntry> out;
    if (compact) out = {RoomEntry::SearchHistory, RoomEntry::SharedFiles, RoomEntry::PinnedMessages};
    if (rights.is_private) out.push_back(RoomEntry::InvitePeople);
    if (rights.can_manage) {
        out.push_back(RoomEntry::Rename);
        out.push_back(RoomEntry::ClearHistory);
    }
    if (rights.is_private && rights.is_member && !rights.is_owner) out.push_back(RoomEntry::LeaveForGood);
    if (rights.can_delete) out.push_back(RoomEntry::DeleteRoom);
    if (out.empty()) out.push_back(RoomEntry::NothingToChange);
    return out;
}

std::string room_entry_text(RoomEntry entry, std::size_t pins) {
    switch (entry) {
        case RoomEntry::SearchHistory: return "Search history";
        case RoomEntry::SharedFiles: return "Shared files";
        // With no pins the number is left out instead of showing a zero.
        case RoomEntry::PinnedMessages: return pins ? fmt::format("Pinned messages ({})", pins) : "Pinned messages";
        case RoomEntry::InvitePeople: return "Invite people";
        case RoomEntry::Rename: return "Rename room\xE2\x80\xA6";
        case RoomEntry::ClearHistory: return "Clear history\xE2\x80\xA6";
        case RoomEntry::LeaveForGood: return "Leave this room for good\xE2\x80\xA6";
        case RoomEntry::DeleteRoom: return "Delete room for everyone\xE2\x80\xA6";
        case RoomEntry::NothingToChange: return "Nothing to change here";
    }
    return {};
}

// The total is the larger of the two lists' sizes: 5 members and 7 room users give 7. The user's
// own row counts as online whatever its flag says, provided the id reads as a number.
MemberCount member_count(const app::App& app) {
    const auto me = protocol::numeric_id(app.my_id);
    MemberCount c;
    c.total = std::max(app.members.size(), app.room_users.size());
    std::unordered_map<std::int32_t, bool> first_online;
    // emplace keeps the first flag stored for an id, so rows that repeat a member all follow the
    // first of them.
    for (const auto& m : app.members) first_online.emplace(m.id, m.online);
    for (const auto& m : app.members) c.online += (me && *me == m.id) || first_online[m.id];
    return c;
}

// Statuses other than these two count towards the total only: one done, one blocked and one other
// item give 1 done, 1 blocked, 3 in total.
TaskCount task_count(const tasks::Tasks& tasks) {
    TaskCount c;
    for (const auto& list : tasks.lists)
        for (const auto& item : list.items) {
            ++c.total;
            c.done += item.status == "done";
            c.blocked += item.status == "blocked";
        }
    return c;
}

void room_tools(app::App& app, std::int32_t room_id, bool compact) {
    const theme::Palette& p = theme::active();
    const RoomRights rights = room_rights(app, room_id);
    const float size = app.narrow ? 36.f : 34.f;
    auto tool = [&](icons::Icon icon, bool active, const char* tip, std::optional<std::string_view> label = {},
                    std::optional<kit::Rgba> ink = {}, std::optional<kit::ToolBadge> badge = {}) {
        const kit::Response r = kit::tool_ink(icon, active, label, size, ink, badge);
        kit::hover_text(r, tip);
        return r;
    };
    // The row fills from the right, so the first tool in the code is the rightmost on screen.
    kit::begin_row(kit::id_of("chat-header-tools"), kit::RowLayout::RightToLeft, {app.narrow ? 2.f : 6.f, 56});
    menu_button(k_menu, tool(icons::Icon::More, false, "Room options"));
    // A compact header leaves this out because the options menu offers inviting to the same rooms.
    if (!compact && rights.is_private &&
        kit::secondary(icons::Icon::UserPlus, "Invite", false, 34, 0, p.text).clicked)
        app.invite_open = true;
    const MemberCount members = member_count(app);
    // A named string, because the label is passed as a view and the text must outlive the call.
    const std::string counted = fmt::format("{}/{}", members.online, members.total);
    if (tool(icons::Icon::Users, app.details_open, "Members",
             app.narrow ? std::nullopt : std::optional<std::string_view>(counted))
            .clicked)
        app.details_open = !app.details_open;
    pm_bell(app, size);
    if (!compact &&
        tool(icons::Icon::Pin, app.show_pins, "Pinned messages", {}, {},
             kit::ToolBadge{static_cast<long>(app.pinned_ids.size()), false})
            .clicked)
        app.show_pins = !app.show_pins;
    const TaskCount tasks = task_count(app.tasks);
    const std::string done = fmt::format("{}/{}", tasks.done, tasks.total);
    // One blocked task is enough to colour the button; otherwise the ink stays unset. With no
    // tasks at all the label is dropped, so 0/0 is not shown.
    std::optional<kit::Rgba> task_ink;
    if (tasks.blocked > 0) task_ink = p.warning;
    if (tool(icons::Icon::Tasks, app.tasks_open, "Tasks",
             tasks.total > 0 ? std::optional<std::string_view>(done) : std::nullopt, task_ink)
            .clicked)
        app.tasks_open = !app.tasks_open;
    if (!compact && tool(icons::Icon::File, app.show_files, "Shared files").clicked) toggle_files(app, room_id);
    if (!compact && tool(icons::Icon::Search, app.show_history, "Search history").clicked)
        app.show_history = !app.show_history;
    kit::end_row();
}

void room_menus(app::App& app, std::int32_t room_id, const std::string& title, bool compact) {
    const RoomRights rights = room_rights(app, room_id);
    // The choice is kept until the menu has been drawn and acted on afterwards, so the entries are
    // built and drawn from unchanged state.
    std::optional<RoomEntry> chosen;
    header_menu(k_menu, [&] {
        for (RoomEntry e : room_menu(rights, compact))
            if (kit::menu_row(icon_of(e), room_entry_text(e, app.pinned_ids.size()), is_danger(e))) chosen = e;
    });
    if (chosen) choose(app, *chosen, room_id, title, rights);
    bell_menu(app);
}

}  // namespace tarnwick::ui::chat
