// Rules over the room list: its order, and what opening a room does. Pure.
#pragma once
#include "protocol/chat_parts.hpp"
#include "protocol/room_records.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::protocol {

// Newest first by `last_activity`, or `created_at` when that is empty,
// compared as bytes; equal keys by the lower-cased name, ascending; stable.
void sort_rooms(std::vector<RoomInfo>& rooms);

enum class RoomOpening {
    switch_to,      // already joined: show it, send nothing
    join,           // join without a password
    ask_password,   // open the room-password dialog
    invite_only,    // show invite_only_notice, send nothing
};

// `joined_room` is the room the last join success named, if any.
RoomOpening room_opening(const RoomInfo& room, std::optional<std::int32_t> joined_room);

// The attachment a shared file stands for, so that its picture and content
// are fetched as an attachment's.
FileRef file_ref(const RoomFile& file);

// "“{}” is invite-only. Ask one of its members to invite you."
std::string invite_only_notice(std::string_view room_name);

}  // namespace tarnwick::protocol
