// net::NetEvent: every result, failure and push that the network client
// hands to the main thread. Plain data; a server push is held by pointer.
#pragma once
#include "call_signal/ice_server.hpp"
#include "protocol/chat_entries.hpp"
#include "protocol/chat_parts.hpp"
#include "protocol/emoji_records.hpp"
#include "protocol/room_records.hpp"
#include "protocol/server_message.hpp"
#include "protocol/task_records.hpp"
#include "protocol/user_records.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnwick::net {

struct NetEvent {
    struct Emoji {
        protocol::EmojiData data;
    };
    struct RoomCreated {
        std::int32_t room_id = 0;
    };
    // The service refused the new room (its text, else a friendly one): the
    // dialog shows it and keeps what was typed.
    struct RoomCreateFailed {
        std::string message;
    };
    struct SignupFailed {
        std::string message;
    };
    struct LoggedIn {
        std::string token;
        protocol::UserInfo user;
        std::string base;
    };
    struct LoginFailed {
        std::string message;
    };
    struct SessionExpired {
    };
    struct Connecting {
    };
    struct Connected {
    };
    struct Disconnected {
        std::string reason;
    };
    struct ServerPush {
        std::shared_ptr<const protocol::ServerMessage> message;
    };
    struct Rooms {
        std::vector<protocol::RoomInfo> rooms;
    };
    struct RoomMembers {
        std::int32_t room_id = 0;
        std::vector<protocol::MemberInfo> members;
    };
    struct RoomFiles {
        std::int32_t room_id = 0;
        std::vector<protocol::RoomFile> files;
    };
    struct InviteSent {
        std::string label;
        std::int32_t room_id = 0;
        bool joined = false;
        bool emailed = false;
    };
    struct Contacts {
        std::vector<protocol::ContactRow> contacts;
    };
    struct UsernameChanged {
        std::string username;
    };
    struct UsernameChangeFailed {
        std::string message;
    };
    struct UsernameAvailability {
        std::string username;
        bool available = false;
        std::optional<std::string> reason;
    };
    struct IceServers {
        std::vector<call::IceServer> servers;
    };
    struct RoomPins {
        std::int32_t room_id = 0;
        std::vector<protocol::ChatEntry> pins;
    };
    struct HistorySearch {
        std::int32_t room_id = 0;
        std::string q;
        std::vector<protocol::ChatEntry> hits;
    };
    struct ContactSearch {
        std::string q;
        std::vector<protocol::UserSearchHit> hits;
    };
    struct InviteSearch {
        std::string q;
        std::vector<protocol::UserSearchHit> hits;
    };
    struct UserProfile {
        protocol::MemberInfo profile;  // only its id when the fetch failed
        bool failed = false;
    };
    struct LinkPreview {
        std::string url;
        std::optional<protocol::LinkPreview> preview;
    };
    struct RoomSearch {
        std::string q;
        std::vector<protocol::RoomInfo> rooms;
    };
    struct PasswordReset {
        std::optional<std::string> error;
    };
    struct Image {
        std::int32_t file_id = 0;
        bool original = false;
        std::string bytes;
    };
    struct Avatar {
        std::string url;
        std::string bytes;
    };
    struct Uploaded {
        std::vector<protocol::FileRef> files;
    };
    // The files did not all go up, or the message naming them could not be sent.
    struct UploadFailed {
        std::string text;
        // The place in the batch of the file that was refused; none when the
        // batch as a whole could not be announced.
        std::optional<std::size_t> file = std::nullopt;
    };
    struct OlderRoomHistory {
        std::int32_t room_id = 0;
        std::vector<protocol::ChatEntry> messages;
        bool has_more = false;
    };
    struct OlderPmHistory {
        std::string peer;
        std::vector<protocol::PmEntry> messages;
        bool has_more = false;
    };
    struct OlderHistoryFailed {
    };
    struct TaskLists {
        std::int32_t room_id = 0;
        std::vector<protocol::TaskList> lists;
    };
    struct TaskListSaved {
        protocol::TaskList list;
        std::uint64_t ask = 0;  // of the request this answers, when it carried one
    };
    struct TaskListRemoved {
        std::int32_t room_id = 0;
        std::int32_t list_id = 0;
    };
    struct TaskComments {
        std::int32_t item_id = 0;
        std::vector<protocol::TaskComment> comments;
        bool failed = false;  // the load failed: `comments` is empty, not the task's comments
    };
    struct CommentPosted {
        protocol::TaskComment comment;
        std::uint64_t ask = 0;
    };
    struct CommentRemoved {
        std::int32_t item_id = 0;
        std::int32_t comment_id = 0;
    };
    struct TaskFailed {
        std::string message;
        std::optional<std::int32_t> room_id;
        std::uint64_t ask = 0;  // of the refused request, when it carried one
    };
    struct Unread {
        std::uint32_t total = 0;
        std::vector<std::int32_t> rooms;
        std::vector<std::string> dms;
        std::uint64_t ask = 0;  // of the request this answers
    };
    struct ProfileSaved {
        std::string name;
        std::string email;
        std::string username;
    };
    struct ProfileFailed {
        std::string message;
    };
    struct PhotoUploaded {
        std::string photo_url;
    };
    struct AccountRemoved {
    };
    struct AccountRemoveFailed {
        std::string message;
    };
    struct AdminList {
        std::string kind;
        std::vector<nlohmann::json> rows;
    };
    struct AdminDone {
        std::string text;
        std::string kind;
    };
    // An administrative route answered 403: this account is no longer an
    // administrator. `text` says what failed.
    struct AdminRefused {
        std::string text;
    };
    struct Notice {
        std::string text;
    };
    struct Error {
        std::string text;
    };

    using Kind = std::variant<Emoji, RoomCreated, RoomCreateFailed, SignupFailed, LoggedIn, LoginFailed, SessionExpired, Connecting, Connected, Disconnected, ServerPush, Rooms, RoomMembers, RoomFiles, InviteSent, Contacts, UsernameChanged, UsernameChangeFailed, UsernameAvailability, IceServers, RoomPins, HistorySearch, ContactSearch, InviteSearch, UserProfile, LinkPreview, RoomSearch, PasswordReset, Image, Avatar, Uploaded, UploadFailed, OlderRoomHistory, OlderPmHistory, OlderHistoryFailed, TaskLists, TaskListSaved, TaskListRemoved, TaskComments, CommentPosted, CommentRemoved, TaskFailed, Unread, ProfileSaved, ProfileFailed, PhotoUploaded, AccountRemoved, AccountRemoveFailed, AdminList, AdminDone, AdminRefused, Notice, Error>;
    Kind kind;

    template <class K>
    bool is() const { return std::holds_alternative<K>(kind); }
    template <class K>
    const K* get() const { return std::get_if<K>(&kind); }
};

static_assert(std::variant_size_v<NetEvent::Kind> == 53);

}  // namespace tarnwick::net
