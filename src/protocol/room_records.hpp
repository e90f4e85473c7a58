// Records of rooms: a room of the list or a search, a member (also a
// profile), a file shared in a room. Plain data; read by the engine in
// reader.hpp through the field tables in room_records.cpp.
#pragma once
#include "protocol/reader.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick::protocol {

struct RoomInfo {
    std::int32_t id = 0;
    std::string name;
    bool is_private = false;
    std::int32_t max_capacity = 0;
    std::int32_t user_count = 0;
    bool is_member = false;
    bool unread = false;
    bool is_new = false;
    std::string last_activity;
    std::string created_at;
    std::optional<std::int32_t> owner_id;
    std::optional<bool> has_password;
    bool is_owner = false;
    bool can_delete = false;
    bool can_manage = false;
    bool operator==(const RoomInfo&) const = default;
};

struct MemberInfo {
    std::int32_t id = 0;  // account number
    std::string name;
    std::optional<std::string> role;
    std::optional<std::string> photo_url;
    std::optional<std::string> username;
    bool online = false;
    std::optional<bool> can_message;
    bool operator==(const MemberInfo&) const = default;
};

struct RoomFile {
    std::int32_t id = 0;
    std::string filename;
    std::string mime;
    std::int64_t size = 0;
    std::string uploader;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    std::string created_at;
    bool operator==(const RoomFile&) const = default;
};

const RecordSpec<RoomInfo>& record_spec(Tag<RoomInfo>);
const RecordSpec<MemberInfo>& record_spec(Tag<MemberInfo>);
const RecordSpec<RoomFile>& record_spec(Tag<RoomFile>);

}  // namespace tarnwick::protocol
