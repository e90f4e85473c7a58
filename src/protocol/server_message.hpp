// protocol::ServerMessage: everything the service pushes on the live
// connection, one kind per "type" tag (58 kinds and Other), and the reader
// that turns the text of one frame into one message. Reading never throws
// and keeps no state between frames.
//
// Naming: the kinds are nested in ServerMessage (ServerMessage::Typing), as
// the client's kinds are nested in ClientMessage, so kinds never clash with
// each other across directions nor with the records (Reaction, TaskList, ...).
// `kind` holds the variant; the order of its alternatives is the tag table's
// index order, and each kind names its own tag.
#pragma once

#include "base/result.hpp"
#include "protocol/chat_entries.hpp"
#include "protocol/chat_parts.hpp"
#include "protocol/conversation_records.hpp"
#include "protocol/task_records.hpp"
#include "protocol/user_records.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnwick::protocol {

struct ServerMessage {
    // --- presence, room membership and account --------------------------------
    struct Connected {
        static constexpr std::string_view tag = "Connected";
        std::string your_id;  // the own chat user id
        bool operator==(const Connected&) const = default;
    };
    struct Users {
        static constexpr std::string_view tag = "Users";
        std::vector<UserData> users;  // everyone present, replaces the list
        bool operator==(const Users&) const = default;
    };
    struct UserJoined {
        static constexpr std::string_view tag = "UserJoined";
        UserData user;
        bool operator==(const UserJoined&) const = default;
    };
    struct UserLeft {
        static constexpr std::string_view tag = "UserLeft";
        std::string id;
        bool operator==(const UserLeft&) const = default;
    };
    struct RoomJoinSuccess {
        static constexpr std::string_view tag = "RoomJoinSuccess";
        std::int32_t room_id = 0;
        bool is_private = false;
        bool operator==(const RoomJoinSuccess&) const = default;
    };
    struct RoomJoinError {
        static constexpr std::string_view tag = "RoomJoinError";
        std::string reason;
        bool operator==(const RoomJoinError&) const = default;
    };
    struct RoomLeft {
        static constexpr std::string_view tag = "RoomLeft";
        bool operator==(const RoomLeft&) const = default;
    };

    // --- room chat ------------------------------------------------------------
    struct RoomHistory {
        static constexpr std::string_view tag = "RoomHistory";
        std::optional<std::int32_t> room_id;  // none: the room the user is in
        std::vector<ChatEntry> messages;      // oldest first
        bool has_more = false;
        std::optional<std::string> last_read;
        bool operator==(const RoomHistory&) const = default;
    };
    struct UserChat {
        static constexpr std::string_view tag = "UserChat";
        std::string id;  // sender's chat user id
        std::string message_id;
        std::string message;
        std::optional<ReplyRef> reply_to;
        bool operator==(const UserChat&) const = default;
    };
    struct UserFile {
        static constexpr std::string_view tag = "UserFile";
        std::string id;
        std::string message_id;
        std::vector<FileRef> files;
        std::string message;
        std::optional<ReplyRef> reply_to;
        bool operator==(const UserFile&) const = default;
    };
    struct ReactionUpdate {
        static constexpr std::string_view tag = "ReactionUpdate";
        std::string message_id;
        std::vector<Reaction> reactions;  // the whole set after the change
        bool operator==(const ReactionUpdate&) const = default;
    };
    struct MessageEdited {
        static constexpr std::string_view tag = "MessageEdited";
        std::string message_id;
        std::string message;
        bool operator==(const MessageEdited&) const = default;
    };
    struct MessageDeleted {
        static constexpr std::string_view tag = "MessageDeleted";
        std::string message_id;
        bool operator==(const MessageDeleted&) const = default;
    };
    struct PrivateMessageEdited {
        static constexpr std::string_view tag = "PrivateMessageEdited";
        std::string peer_id;
        std::string message_id;
        std::string message;
        bool operator==(const PrivateMessageEdited&) const = default;
    };
    struct PrivateMessageDeleted {
        static constexpr std::string_view tag = "PrivateMessageDeleted";
        std::string peer_id;
        std::string message_id;
        bool operator==(const PrivateMessageDeleted&) const = default;
    };
    struct PinsUpdated {
        static constexpr std::string_view tag = "PinsUpdated";
        std::vector<std::string> pins;
        bool operator==(const PinsUpdated&) const = default;
    };
    struct RoomActivity {
        static constexpr std::string_view tag = "RoomActivity";
        std::int32_t room_id = 0;
        bool operator==(const RoomActivity&) const = default;
    };
    struct RoomInvited {
        static constexpr std::string_view tag = "RoomInvited";
        std::int32_t room_id = 0;
        std::string name;
        std::string by;
        bool operator==(const RoomInvited&) const = default;
    };

    // --- contacts and calls ---------------------------------------------------
    struct ContactRequest {
        static constexpr std::string_view tag = "ContactRequest";
        ContactPeer from;
        bool operator==(const ContactRequest&) const = default;
    };
    struct ContactAccepted {
        static constexpr std::string_view tag = "ContactAccepted";
        ContactPeer by;
        bool operator==(const ContactAccepted&) const = default;
    };
    struct ContactPresence {
        static constexpr std::string_view tag = "ContactPresence";
        std::int32_t user_id = 0;  // account number
        bool online = false;
        bool operator==(const ContactPresence&) const = default;
    };
    struct ContactRemoved {
        static constexpr std::string_view tag = "ContactRemoved";
        std::int32_t by = 0;  // account number
        bool operator==(const ContactRemoved&) const = default;
    };
    struct CallIncoming {
        static constexpr std::string_view tag = "CallIncoming";
        std::string call_id;
        CallPeer from;
        bool operator==(const CallIncoming&) const = default;
    };
    struct CallAccepted {
        static constexpr std::string_view tag = "CallAccepted";
        std::string call_id;
        bool operator==(const CallAccepted&) const = default;
    };
    struct CallAnsweredElsewhere {
        static constexpr std::string_view tag = "CallAnsweredElsewhere";
        std::string call_id;
        bool operator==(const CallAnsweredElsewhere&) const = default;
    };
    struct CallRejected {
        static constexpr std::string_view tag = "CallRejected";
        std::string call_id;
        bool operator==(const CallRejected&) const = default;
    };
    struct CallBusy {
        static constexpr std::string_view tag = "CallBusy";
        std::string call_id;
        bool operator==(const CallBusy&) const = default;
    };
    struct CallEnded {
        static constexpr std::string_view tag = "CallEnded";
        std::string call_id;
        std::string reason;  // "hangup", "timeout", "unavailable", "not_allowed", "disconnected", other
        bool operator==(const CallEnded&) const = default;
    };
    struct CallSignal {
        static constexpr std::string_view tag = "CallSignal";
        std::string call_id;
        std::string kind;     // "offer", "answer", "ice"
        nlohmann::json data;  // any value, null included, as it came
        bool operator==(const CallSignal&) const = default;
    };
    struct CallLogged {
        static constexpr std::string_view tag = "CallLogged";
        PmEntry entry;
        bool operator==(const CallLogged&) const = default;
    };
    struct Kicked {
        static constexpr std::string_view tag = "Kicked";
        std::string reason;  // may be empty
        bool operator==(const Kicked&) const = default;
    };
    struct YouWereMuted {
        static constexpr std::string_view tag = "YouWereMuted";
        std::string by;
        bool muted = false;
        bool operator==(const YouWereMuted&) const = default;
    };

    // --- private conversations ------------------------------------------------
    struct UserPrivateMessage {
        static constexpr std::string_view tag = "UserPrivateMessage";
        std::string from;
        std::string id;  // may be empty
        std::string message;
        std::optional<std::string> ts;  // none: the moment of arrival
        std::optional<ReplyRef> reply_to;
        bool operator==(const UserPrivateMessage&) const = default;
    };
    struct UserPrivateFile {
        static constexpr std::string_view tag = "UserPrivateFile";
        std::string from;
        std::string id;
        std::vector<FileRef> files;
        std::string message;
        std::optional<std::string> ts;
        std::optional<ReplyRef> reply_to;
        bool operator==(const UserPrivateFile&) const = default;
    };
    struct PrivateReactionUpdate {
        static constexpr std::string_view tag = "PrivateReactionUpdate";
        std::string peer_id;
        std::string message_id;
        std::vector<Reaction> reactions;
        bool operator==(const PrivateReactionUpdate&) const = default;
    };
    struct PrivateHistory {
        static constexpr std::string_view tag = "PrivateHistory";
        std::string peer_id;
        std::vector<PmEntry> messages;
        bool can_send = true;
        bool has_more = false;
        bool operator==(const PrivateHistory&) const = default;
    };
    struct UnreadPrivateNotifications {
        static constexpr std::string_view tag = "UnreadPrivateNotifications";
        std::vector<UnreadPmItem> unread;
        bool operator==(const UnreadPrivateNotifications&) const = default;
    };
    struct RecentConversations {
        static constexpr std::string_view tag = "RecentConversations";
        std::vector<ConversationSummary> conversations;
        bool operator==(const RecentConversations&) const = default;
    };
    struct PrivateMessageSent {
        static constexpr std::string_view tag = "PrivateMessageSent";
        std::string to;
        std::string id;
        std::string message;
        std::vector<FileRef> files;
        std::string ts;  // empty: the consumer takes the current time
        std::optional<ReplyRef> reply_to;
        bool operator==(const PrivateMessageSent&) const = default;
    };
    struct RoomRead {
        static constexpr std::string_view tag = "RoomRead";
        std::int32_t room_id = 0;
        bool operator==(const RoomRead&) const = default;
    };
    struct PrivateRead {
        static constexpr std::string_view tag = "PrivateRead";
        std::string peer_id;
        bool operator==(const PrivateRead&) const = default;
    };
    struct RoomsChanged {
        static constexpr std::string_view tag = "RoomsChanged";
        bool operator==(const RoomsChanged&) const = default;
    };
    struct RoomDeleted {
        static constexpr std::string_view tag = "RoomDeleted";
        std::int32_t room_id = 0;
        bool operator==(const RoomDeleted&) const = default;
    };
    struct RoomCleared {
        static constexpr std::string_view tag = "RoomCleared";
        std::int32_t room_id = 0;
        bool operator==(const RoomCleared&) const = default;
    };
    struct RoomMembersChanged {
        static constexpr std::string_view tag = "RoomMembersChanged";
        std::int32_t room_id = 0;
        bool operator==(const RoomMembersChanged&) const = default;
    };
    struct ContactsChanged {
        static constexpr std::string_view tag = "ContactsChanged";
        bool operator==(const ContactsChanged&) const = default;
    };
    struct UserProfileChanged {
        static constexpr std::string_view tag = "UserProfileChanged";
        std::string id;
        std::optional<std::string> name;       // none keeps the current name
        std::optional<std::string> photo_url;  // none keeps the current picture
        bool operator==(const UserProfileChanged&) const = default;
    };
    struct Typing {
        static constexpr std::string_view tag = "Typing";
        std::string from;
        std::string name;
        std::optional<std::int32_t> room_id;  // none: typing in the private conversation
        bool operator==(const Typing&) const = default;
    };
    struct ThemeChanged {
        static constexpr std::string_view tag = "ThemeChanged";
        std::string theme;
        bool operator==(const ThemeChanged&) const = default;
    };
    struct AccountDeleted {
        static constexpr std::string_view tag = "AccountDeleted";
        bool operator==(const AccountDeleted&) const = default;
    };

    // --- task lists -----------------------------------------------------------
    struct TaskListPosted {
        static constexpr std::string_view tag = "TaskListPosted";
        std::int32_t room_id = 0;
        ChatEntry entry;
        bool operator==(const TaskListPosted&) const = default;
    };
    struct TaskListChanged {
        static constexpr std::string_view tag = "TaskListChanged";
        std::int32_t room_id = 0;
        TaskList list;
        bool operator==(const TaskListChanged&) const = default;
    };
    struct TaskListDeleted {
        static constexpr std::string_view tag = "TaskListDeleted";
        std::int32_t room_id = 0;
        std::int32_t list_id = 0;
        bool operator==(const TaskListDeleted&) const = default;
    };
    struct TaskCommentAdded {
        static constexpr std::string_view tag = "TaskCommentAdded";
        std::int32_t room_id = 0;
        TaskComment comment;
        bool operator==(const TaskCommentAdded&) const = default;
    };
    struct TaskCommentDeleted {
        static constexpr std::string_view tag = "TaskCommentDeleted";
        std::int32_t room_id = 0;
        std::int32_t item_id = 0;
        std::int32_t comment_id = 0;
        bool operator==(const TaskCommentDeleted&) const = default;
    };
    struct TaskNotice {
        static constexpr std::string_view tag = "TaskNotice";
        std::int32_t room_id = 0;
        std::string body;
        bool operator==(const TaskNotice&) const = default;
    };

    // --- the rest -------------------------------------------------------------
    struct SendRejected {
        static constexpr std::string_view tag = "SendRejected";
        std::string reason;  // "rate_limited", "not_a_contact", other
        bool operator==(const SendRejected&) const = default;
    };
    struct Pong {
        static constexpr std::string_view tag = "Pong";
        bool operator==(const Pong&) const = default;
    };
    // Every tag the client does not know; it has no tag of its own.
    struct Other {
        bool operator==(const Other&) const = default;
    };

    using Kind = std::variant<Connected, Users, UserJoined, UserLeft, RoomJoinSuccess, RoomJoinError, RoomLeft,
                              RoomHistory, UserChat, UserFile, ReactionUpdate, MessageEdited, MessageDeleted,
                              PrivateMessageEdited, PrivateMessageDeleted, PinsUpdated, RoomActivity, RoomInvited,
                              ContactRequest, ContactAccepted, ContactPresence, ContactRemoved, CallIncoming,
                              CallAccepted, CallAnsweredElsewhere, CallRejected, CallBusy, CallEnded, CallSignal,
                              CallLogged, Kicked, YouWereMuted, UserPrivateMessage, UserPrivateFile,
                              PrivateReactionUpdate, PrivateHistory, UnreadPrivateNotifications, RecentConversations,
                              PrivateMessageSent, RoomRead, PrivateRead, RoomsChanged, RoomDeleted, RoomCleared,
                              RoomMembersChanged, ContactsChanged, UserProfileChanged, Typing, ThemeChanged,
                              AccountDeleted, TaskListPosted, TaskListChanged, TaskListDeleted, TaskCommentAdded,
                              TaskCommentDeleted, TaskNotice, SendRejected, Pong, Other>;

    Kind kind;

    // The kind's fields when the message is of kind K, else nullptr.
    template <class K>
    const K* get() const { return std::get_if<K>(&kind); }

    bool operator==(const ServerMessage&) const = default;
};

// Tags of the 58 kinds with a tag, in index order (Other has none).
inline constexpr std::size_t server_tag_count = std::variant_size_v<ServerMessage::Kind> - 1;
static_assert(server_tag_count == 58);

// The tag of the kind at `index` ("Connected" for 0); empty for Other.
std::string_view server_tag(std::size_t index);
// The index of a tag, compared exactly; the index of Other when unknown.
std::size_t server_kind_index(std::string_view tag);

// Reads the text of one frame. Errors of the frame's JSON, its form and its
// tag end with " at line {} column {}"; errors in a kind's fields carry no
// position. The caller logs a failure and reads on.
Result<ServerMessage> read_server_message(std::string_view frame);

// The known tag of a frame that may not read as a whole, for a log line
// that must not show the frame's text: empty when the tag cannot be found
// or names no kind of the table.
std::string_view frame_kind(std::string_view frame);

}  // namespace tarnwick::protocol
