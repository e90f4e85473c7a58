// net::Rest: the catalogue of REST operations that screens and actions
// queue with Net::rest, one kind per operation, each owning its fields.
// Plain data: how each operation runs lives with the request routines.
#pragma once
#include "net/picked.hpp"
#include "protocol/chat_parts.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnwick::net {

// Where the files of an upload go: a room by id, or a private conversation
// by the partner's chat user id.
struct UploadTarget {
    // The id goes into a Room target. As the first alternative of kind, Room is what a default
    // UploadTarget holds, so one that nobody filled in means room 0.
    struct Room {
        std::int32_t room_id = 0;
        bool operator==(const Room&) const = default;
    };
    // The peer is an id in text form, unlike a room's number, so the two kinds can't be mixed up
    // by the type of their value.
    struct Pm {
        std::string peer;
        bool operator==(const Pm&) const = default;
    };
    // Exactly one destination is held at a time. Two targets are equal only if they hold the same
    // alternative with the same value: Room{7} never equals a Pm.
    std::variant<Room, Pm> kind;
    bool operator==(const UploadTarget&) const = default;
};

// A value holds one operation together with its own copies of the strings and lists it needs. The
// run_op overloads take the operation by reference and read it again after their awaits, for
// instance to put room_id into the event, so the Rest must stay alive and unchanged until its step
// has ended.
struct Rest {
    struct Rooms {
        bool operator==(const Rooms&) const = default;
    };
    // A failed fetch is only logged and sends no event, so whoever queues this can't count on an
    // answer.
    struct Emoji {
        bool operator==(const Emoji&) const = default;
    };
    struct RoomMembers {
        std::int32_t room_id = 0;
        bool operator==(const RoomMembers&) const = default;
    };
    struct RoomPins {
        std::int32_t room_id = 0;
        bool operator==(const RoomPins&) const = default;
    };
    // Both fields come back in the HistorySearch event, so a late answer can be matched to the
    // search that asked for it.
    struct HistorySearch {
        std::int32_t room_id = 0;
        std::string q;
        bool operator==(const HistorySearch&) const = default;
    };
    // All four fields are sent as they stand, including a max_capacity of 0.
    struct CreateRoom {
        std::string name;
        bool is_private = false;
        // Without a value the request carries a JSON null; an empty string is sent as an empty
        // string, which is not the same thing.
        std::optional<std::string> password;
        std::int32_t max_capacity = 0;
        bool operator==(const CreateRoom&) const = default;
    };
    struct InviteByEmail {
        std::int32_t room_id = 0;
        std::string email;
        bool operator==(const InviteByEmail&) const = default;
    };
    struct InviteByUsername {
        std::int32_t room_id = 0;
        // Given without the at sign: run_op sends it unchanged and adds the sign only for the
        // label, so "ana" is reported as "@ana".
        std::string username;
        bool operator==(const InviteByUsername&) const = default;
    };
    struct Contacts {
        bool operator==(const Contacts&) const = default;
    };
    struct RequestContact {
        std::int32_t user_id = 0;
        std::string name;
        bool operator==(const RequestContact&) const = default;
    };
    struct AcceptContact {
        std::int32_t contact_id = 0;
        bool operator==(const AcceptContact&) const = default;
    };
    struct RemoveContact {
        std::int32_t contact_id = 0;
        bool operator==(const RemoveContact&) const = default;
    };
    struct SetNickname {
        std::int32_t contact_id = 0;
        std::string nickname;
        bool operator==(const SetNickname&) const = default;
    };
    struct SetUsername {
        std::string username;
        bool operator==(const SetUsername&) const = default;
    };
    struct UsernameAvailable {
        std::string username;
        bool operator==(const UsernameAvailable&) const = default;
    };
    // Answered on failure too, then with an empty list, because a call may be waiting for it.
    struct IceServers {
        bool operator==(const IceServers&) const = default;
    };
    struct RoomFiles {
        std::int32_t room_id = 0;
        bool operator==(const RoomFiles&) const = default;
    };
    struct LeaveRoom {
        std::int32_t room_id = 0;
        bool operator==(const LeaveRoom&) const = default;
    };
    struct RenameRoom {
        std::int32_t room_id = 0;
        std::string name;
        bool operator==(const RenameRoom&) const = default;
    };
    // Success sends no event; only a failure is reported.
    struct ClearHistory {
        std::int32_t room_id = 0;
        bool operator==(const ClearHistory&) const = default;
    };
    struct ContactSearch {
        std::string q;
        bool operator==(const ContactSearch&) const = default;
    };
    struct InviteSearch {
        std::string q;
        bool operator==(const InviteSearch&) const = default;
    };
    struct UserProfile {
        std::int32_t user_id = 0;
        bool operator==(const UserProfile&) const = default;
    };
    struct LinkPreview {
        // Serves as the query value of the request and comes back unchanged in its single event,
        // which makes it the key for matching a preview to its link.
        std::string url;
        bool operator==(const LinkPreview&) const = default;
    };
    struct RoomSearch {
        std::string q;
        bool operator==(const RoomSearch&) const = default;
    };
    struct Avatar {
        // May be absolute, start with a slash or be a bare path: "a/7.png" is fetched from the
        // base plus "/a/7.png". The Avatar event returns the string as given here, not the
        // completed address, so a lookup must use this form. A failed fetch sends no event.
        std::string url;
        bool operator==(const Avatar&) const = default;
    };
    struct Image {
        protocol::FileRef file;
        // False asks for the thumbnail, except for GIFs, which are fetched whole either way. The
        // flag is repeated in the event, so a thumbnail and a full picture of the same file stay
        // apart.
        bool original = false;
        bool operator==(const Image&) const = default;
    };
    struct SaveFile {
        protocol::FileRef file;
        // Where the user wants the file. The final target is worked out from this and the
        // attachment's filename, so the saved name can differ from both.
        std::filesystem::path path;
        bool operator==(const SaveFile&) const = default;
    };
    struct Upload {
        std::vector<Picked> files;
        // Must be set by the caller, since the default is the room with id 0.
        UploadTarget to;
        std::optional<std::string> text;
        std::optional<std::string> reply_to;
        bool operator==(const Upload&) const = default;
    };
    struct OlderRoomHistory {
        std::int32_t room_id = 0;
        // The position to page back from is given by before and before_ts together; both are sent
        // with the request.
        std::string before;
        std::string before_ts;
        bool operator==(const OlderRoomHistory&) const = default;
    };
    struct OlderPmHistory {
        // Becomes a part of the request path and is repeated in the event, as room_id is for a
        // room's history.
        std::string peer;
        std::string before;
        std::string before_ts;
        bool operator==(const OlderPmHistory&) const = default;
    };
    struct SaveTheme {
        std::string theme;
        bool operator==(const SaveTheme&) const = default;
    };
    struct AcceptTerms {
        bool operator==(const AcceptTerms&) const = default;
    };
    struct TaskLists {
        std::int32_t room_id = 0;
        bool operator==(const TaskLists&) const = default;
    };
    struct CreateTaskList {
        std::int32_t room_id = 0;
        std::string title;
        std::vector<std::string> items;
        std::uint64_t ask = 0;  // carried back by the answer (TaskListSaved or TaskFailed)
        bool operator==(const CreateTaskList&) const = default;
    };
    struct RenameTaskList {
        std::int32_t list_id = 0;
        std::string title;
        bool operator==(const RenameTaskList&) const = default;
    };
    struct DeleteTaskList {
        std::int32_t room_id = 0;
        std::int32_t list_id = 0;
        bool operator==(const DeleteTaskList&) const = default;
    };
    struct AddTask {
        std::int32_t list_id = 0;
        std::string text;
        std::uint64_t ask = 0;  // carried back by the answer
        bool operator==(const AddTask&) const = default;
    };
    struct UpdateTask {
        std::int32_t item_id = 0;
        // Starts as a JSON null, not as an empty object. Comparing two UpdateTask values compares
        // the whole JSON content.
        nlohmann::json changes;
        bool operator==(const UpdateTask&) const = default;
    };
    struct DeleteTask {
        std::int32_t item_id = 0;
        bool operator==(const DeleteTask&) const = default;
    };
    struct TaskComments {
        std::int32_t item_id = 0;
        bool operator==(const TaskComments&) const = default;
    };
    struct PostComment {
        std::int32_t item_id = 0;
        std::string body;
        std::uint64_t ask = 0;  // carried back by the answer (CommentPosted or TaskFailed)
        bool operator==(const PostComment&) const = default;
    };
    struct DeleteComment {
        std::int32_t item_id = 0;
        std::int32_t comment_id = 0;
        bool operator==(const DeleteComment&) const = default;
    };
    struct UpdateProfile {
        std::string name;
        std::string email;
        std::string username;
        bool operator==(const UpdateProfile&) const = default;
    };
    struct UploadPhoto {
        Picked file;
        bool operator==(const UploadPhoto&) const = default;
    };
    struct ExportMyData {
        std::optional<std::filesystem::path> path;
        bool operator==(const ExportMyData&) const = default;
    };
    struct DeleteAccount {
        std::optional<std::string> password;
        std::optional<std::string> confirm;
        bool operator==(const DeleteAccount&) const = default;
    };
    struct Unread {
        std::uint64_t ask = 0;  // handed back with the summary
        bool operator==(const Unread&) const = default;
    };
    struct AdminList {
        std::string kind;
        bool operator==(const AdminList&) const = default;
    };
    struct AdminDeleteRoom {
        std::int32_t room_id = 0;
        bool operator==(const AdminDeleteRoom&) const = default;
    };
    struct AdminDeleteUser {
        std::int32_t user_id = 0;
        bool operator==(const AdminDeleteUser&) const = default;
    };
    struct AdminExportUser {
        std::int32_t user_id = 0;
        std::optional<std::filesystem::path> path;
        bool operator==(const AdminExportUser&) const = default;
    };
    struct AdminSetRole {
        std::int32_t user_id = 0;
        std::string role;
        bool operator==(const AdminSetRole&) const = default;
    };
    struct AdminKick {
        std::int32_t room_id = 0;
        std::int32_t user_id = 0;
        bool operator==(const AdminKick&) const = default;
    };

    using Kind = std::variant<Rooms, Emoji, RoomMembers, RoomPins, HistorySearch, CreateRoom, InviteByEmail, InviteByUsername, Contacts, RequestContact, AcceptContact, RemoveContact, SetNickname, SetUsername, UsernameAvailable, IceServers, RoomFiles, LeaveRoom, RenameRoom, ClearHistory, ContactSearch, InviteSearch, UserProfile, LinkPreview, RoomSearch, Avatar, Image, SaveFile, Upload, OlderRoomHistory, OlderPmHistory, SaveTheme, AcceptTerms, TaskLists, CreateTaskList, RenameTaskList, DeleteTaskList, AddTask, UpdateTask, DeleteTask, TaskComments, PostComment, DeleteComment, UpdateProfile, UploadPhoto, ExportMyData, DeleteAccount, Unread, AdminList, AdminDeleteRoom, AdminDeleteUser, AdminExportUser, AdminSetRole, AdminKick>;
    // Rooms comes first in Kind, so a default Rest is a request for the room list. Any alternative
    // converts into it: Rest{Rest::LeaveRoom{7}} holds LeaveRoom with room_id 7.
    Kind kind;
    bool operator==(const Rest&) const = default;

    // K must be one of the alternatives in Kind; another type fails to compile instead of giving
    // false.
    template <class K>
    bool is() const { return std::holds_alternative<K>(kind); }
    // Gives null when another operation is held. The pointer leads into this object, so it is
    // valid only while the Rest lives and kind isn't assigned anew.
    template <class K>
    const K* get() const { return std::get_if<K>(&kind); }
};

// Stops the build when an operation is added to or taken from Kind without a change here. A new
// one also needs its struct, its place in Kind and a run_op overload; a struct left out of Kind
// can't be queued.
static_assert(std::variant_size_v<Rest::Kind> == 54);

}  // namespace tarnwick::net
