// Records of people: present users, callers, contact peers and rows, the
// sign-in reply, the own profile and search hits. Chat user ids are texts
// ("db-" and the account number); account numbers are 32-bit integers.
// Plain data; read by the engine in reader.hpp through the field
// tables in user_records.cpp.
#pragma once
#include "protocol/reader.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick::protocol {

struct UserData {
    std::string id;  // chat user id
    std::string name;
    std::string role;
    std::optional<std::string> photo_url;
    std::optional<std::string> username;
    std::optional<std::int32_t> current_room_id;
    bool operator==(const UserData&) const = default;
};

struct CallPeer {
    std::string id;  // chat user id
    std::string name;
    std::optional<std::string> photo_url;
    bool operator==(const CallPeer&) const = default;
};

struct ContactPeer {
    std::int32_t id = 0;  // account number
    std::string username;
    std::string name;
    std::optional<std::string> photo_url;
    bool operator==(const ContactPeer&) const = default;
};

struct ContactRow {
    std::int32_t id = 0;       // the contact relation
    std::int32_t user_id = 0;  // account number of the other user
    std::optional<std::string> username;
    std::string name;
    std::optional<std::string> photo_url;
    std::optional<std::string> role;
    std::optional<std::string> nickname;
    std::string status;     // "pending" or "accepted"
    std::string direction;  // "incoming", "outgoing" or empty
    bool online = false;
    bool operator==(const ContactRow&) const = default;
};

struct UserInfo {
    std::int32_t id = 0;  // account number
    std::string name;
    std::optional<std::string> role;
    std::optional<std::string> photo_url;
    std::optional<std::string> email;
    std::optional<std::string> username;
    std::optional<std::string> theme;
    bool email_reminder = false;
    std::optional<bool> has_password;
    bool operator==(const UserInfo&) const = default;
};

struct LoginResponse {
    std::string token;
    UserInfo user;
    bool operator==(const LoginResponse&) const = default;
};

struct UserSearchHit {
    std::int32_t id = 0;  // account number
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> photo_url;
    std::optional<std::string> username;
    bool operator==(const UserSearchHit&) const = default;
};

const RecordSpec<UserData>& record_spec(Tag<UserData>);
const RecordSpec<CallPeer>& record_spec(Tag<CallPeer>);
const RecordSpec<ContactPeer>& record_spec(Tag<ContactPeer>);
const RecordSpec<ContactRow>& record_spec(Tag<ContactRow>);
const RecordSpec<UserInfo>& record_spec(Tag<UserInfo>);
const RecordSpec<LoginResponse>& record_spec(Tag<LoginResponse>);
const RecordSpec<UserSearchHit>& record_spec(Tag<UserSearchHit>);

}  // namespace tarnwick::protocol
