// protocol::ClientMessage: every message the client sends on the live
// connection, and the writer that turns one into compact JSON text. Each kind
// lists its fields once (fields()); the writer walks that list. Writing never
// fails and never throws.
#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace tarnwick::protocol {

namespace wire {
// One member of a client message as the writer sees it: the key and the
// value. `omit_when_absent` leaves an empty optional out instead of null.
template <typename T>
struct Field {
    std::string_view key;
    const T& value;
    bool omit_when_absent = false;
};

template <typename T>
Field<T> field(std::string_view key, const T& value) { return {key, value, false}; }
}  // namespace wire

struct ClientMessage {
    struct Join {
        static constexpr std::string_view tag = "Join";
        bool operator==(const Join&) const = default;
        std::string name;
        auto fields() const { return std::tuple{wire::field("name", name)}; }
    };
    struct Ping {
        static constexpr std::string_view tag = "Ping";
        bool operator==(const Ping&) const = default;
        auto fields() const { return std::tuple{}; }
    };
    struct JoinRoom {
        static constexpr std::string_view tag = "JoinRoom";
        bool operator==(const JoinRoom&) const = default;
        std::int32_t room_id = 0;
        std::optional<std::string> password;
        auto fields() const { return std::tuple{wire::field("room_id", room_id), wire::field("password", password)}; }
    };
    struct LeaveRoom {
        static constexpr std::string_view tag = "LeaveRoom";
        bool operator==(const LeaveRoom&) const = default;
        auto fields() const { return std::tuple{}; }
    };
    struct Chat {
        static constexpr std::string_view tag = "Chat";
        bool operator==(const Chat&) const = default;
        std::string message;
        std::optional<std::string> reply_to;
        auto fields() const { return std::tuple{wire::field("message", message), wire::field("reply_to", reply_to)}; }
    };
    struct FileMessage {
        static constexpr std::string_view tag = "FileMessage";
        bool operator==(const FileMessage&) const = default;
        std::vector<std::int32_t> file_ids;
        std::optional<std::string> message;
        std::optional<std::string> reply_to;
        auto fields() const {
            return std::tuple{wire::field("file_ids", file_ids), wire::field("message", message), wire::field("reply_to", reply_to)};
        }
    };
    struct Reaction {
        static constexpr std::string_view tag = "Reaction";
        bool operator==(const Reaction&) const = default;
        std::string message_id;
        std::string emoji;
        auto fields() const { return std::tuple{wire::field("message_id", message_id), wire::field("emoji", emoji)}; }
    };
    struct EditMessage {
        static constexpr std::string_view tag = "EditMessage";
        bool operator==(const EditMessage&) const = default;
        std::string message_id;
        std::string message;
        auto fields() const { return std::tuple{wire::field("message_id", message_id), wire::field("message", message)}; }
    };
    struct DeleteMessage {
        static constexpr std::string_view tag = "DeleteMessage";
        bool operator==(const DeleteMessage&) const = default;
        std::string message_id;
        auto fields() const { return std::tuple{wire::field("message_id", message_id)}; }
    };
    struct EditPrivateMessage {
        static constexpr std::string_view tag = "EditPrivateMessage";
        bool operator==(const EditPrivateMessage&) const = default;
        std::string to;
        std::string message_id;
        std::string message;
        auto fields() const {
            return std::tuple{wire::field("to", to), wire::field("message_id", message_id), wire::field("message", message)};
        }
    };
    struct DeletePrivateMessage {
        static constexpr std::string_view tag = "DeletePrivateMessage";
        bool operator==(const DeletePrivateMessage&) const = default;
        std::string to;
        std::string message_id;
        auto fields() const { return std::tuple{wire::field("to", to), wire::field("message_id", message_id)}; }
    };
    struct PinMessage {
        static constexpr std::string_view tag = "PinMessage";
        bool operator==(const PinMessage&) const = default;
        std::string message_id;
        auto fields() const { return std::tuple{wire::field("message_id", message_id)}; }
    };
    struct MuteUser {
        static constexpr std::string_view tag = "MuteUser";
        bool operator==(const MuteUser&) const = default;
        std::string target;
        bool muted = false;
        auto fields() const { return std::tuple{wire::field("target", target), wire::field("muted", muted)}; }
    };
    struct PrivateChat {
        static constexpr std::string_view tag = "PrivateChat";
        bool operator==(const PrivateChat&) const = default;
        std::string to;
        std::string message;
        std::optional<std::string> id;
        std::optional<std::string> reply_to;
        auto fields() const {
            return std::tuple{wire::field("to", to), wire::field("message", message), wire::field("id", id), wire::field("reply_to", reply_to)};
        }
    };
    struct PrivateFile {
        static constexpr std::string_view tag = "PrivateFile";
        bool operator==(const PrivateFile&) const = default;
        std::string to;
        std::vector<std::int32_t> file_ids;
        std::optional<std::string> message;
        std::optional<std::string> id;  // the client never fills it; written as null
        std::optional<std::string> reply_to;
        auto fields() const {
            return std::tuple{wire::field("to", to), wire::field("file_ids", file_ids), wire::field("message", message), wire::field("id", id),
                              wire::field("reply_to", reply_to)};
        }
    };
    struct PrivateReaction {
        static constexpr std::string_view tag = "PrivateReaction";
        bool operator==(const PrivateReaction&) const = default;
        std::string to;
        std::string message_id;
        std::string emoji;
        auto fields() const {
            return std::tuple{wire::field("to", to), wire::field("message_id", message_id), wire::field("emoji", emoji)};
        }
    };
    struct GetPrivateHistory {
        static constexpr std::string_view tag = "GetPrivateHistory";
        bool operator==(const GetPrivateHistory&) const = default;
        std::string peer_id;
        auto fields() const { return std::tuple{wire::field("peer_id", peer_id)}; }
    };
    struct MarkPrivateRead {
        static constexpr std::string_view tag = "MarkPrivateRead";
        bool operator==(const MarkPrivateRead&) const = default;
        std::string peer_id;
        auto fields() const { return std::tuple{wire::field("peer_id", peer_id)}; }
    };
    struct Presence {
        static constexpr std::string_view tag = "Presence";
        bool operator==(const Presence&) const = default;
        bool active = false;
        std::optional<std::uint32_t> ttl_secs;  // the client never fills it; written as null
        auto fields() const { return std::tuple{wire::field("active", active), wire::field("ttl_secs", ttl_secs)}; }
    };
    struct CallInvite {
        static constexpr std::string_view tag = "CallInvite";
        bool operator==(const CallInvite&) const = default;
        std::string to;
        std::string call_id;
        auto fields() const { return std::tuple{wire::field("to", to), wire::field("call_id", call_id)}; }
    };
    struct CallAccept {
        static constexpr std::string_view tag = "CallAccept";
        bool operator==(const CallAccept&) const = default;
        std::string call_id;
        auto fields() const { return std::tuple{wire::field("call_id", call_id)}; }
    };
    struct CallReject {
        static constexpr std::string_view tag = "CallReject";
        bool operator==(const CallReject&) const = default;
        std::string call_id;
        auto fields() const { return std::tuple{wire::field("call_id", call_id)}; }
    };
    struct CallHangup {
        static constexpr std::string_view tag = "CallHangup";
        bool operator==(const CallHangup&) const = default;
        std::string call_id;
        auto fields() const { return std::tuple{wire::field("call_id", call_id)}; }
    };
    struct CallSignal {
        static constexpr std::string_view tag = "CallSignal";
        bool operator==(const CallSignal&) const = default;
        std::string call_id;
        std::string kind;
        nlohmann::json data;
        auto fields() const { return std::tuple{wire::field("call_id", call_id), wire::field("kind", kind), wire::field("data", data)}; }
    };
    struct CallDiag {
        static constexpr std::string_view tag = "CallDiag";
        bool operator==(const CallDiag&) const = default;
        std::string call_id;
        std::string event;
        nlohmann::json data;
        auto fields() const {
            return std::tuple{wire::field("call_id", call_id), wire::field("event", event), wire::field("data", data)};
        }
    };
    struct CallResume {
        static constexpr std::string_view tag = "CallResume";
        bool operator==(const CallResume&) const = default;
        std::string call_id;
        auto fields() const { return std::tuple{wire::field("call_id", call_id)}; }
    };
    struct Typing {
        static constexpr std::string_view tag = "Typing";
        bool operator==(const Typing&) const = default;
        std::optional<std::string> to;  // the partner in a private conversation; none in a room
        auto fields() const { return std::tuple{wire::Field<std::optional<std::string>>{"to", to, true}}; }
    };

    // Index order of the kinds; the wire names a kind by its tag alone.
    using Kind = std::variant<Join, Ping, JoinRoom, LeaveRoom, Chat, FileMessage, Reaction, EditMessage, DeleteMessage,
                              EditPrivateMessage, DeletePrivateMessage, PinMessage, MuteUser, PrivateChat, PrivateFile,
                              PrivateReaction, GetPrivateHistory, MarkPrivateRead, Presence, CallInvite, CallAccept,
                              CallReject, CallHangup, CallSignal, CallDiag, CallResume, Typing>;
    Kind kind;
    bool operator==(const ClientMessage&) const = default;

    template <typename K, typename... Ks>
    static constexpr bool one_of(const std::variant<Ks...>*) { return (std::is_same_v<K, Ks> || ...); }

    // Only the kinds themselves convert, never a bare text or number.
    template <typename K>
        requires(one_of<std::remove_cvref_t<K>>(static_cast<const Kind*>(nullptr)))
    ClientMessage(K&& k) : kind(std::forward<K>(k)) {}  // NOLINT: a kind is a message

    template <typename K>
    bool is() const { return std::holds_alternative<K>(kind); }
    template <typename K>
    const K* get_if() const { return std::get_if<K>(&kind); }
};

static_assert(std::variant_size_v<ClientMessage::Kind> == 27);

// The "type" text of the message's kind.
std::string_view tag(const ClientMessage& message);

// Appends the message as compact JSON: {"type":…, then the kind's fields in
// order}. An absent optional is null, except `to` of Typing, which is left out.
void write_client_message(const ClientMessage& message, std::string& out);

// The message's JSON text in a fresh buffer.
std::string to_json_text(const ClientMessage& message);

// Ids the client makes itself, from one counter kept by the application for
// as long as it runs. A private message's id "d-{ms}-{n}" takes the counter
// after raising it; a call id "c-{ms}-{n}" takes it before raising it. `unix_ms`
// is the current UTC time in milliseconds since the Unix epoch.
std::string next_message_id(std::uint64_t& counter, std::int64_t unix_ms);
std::string next_call_id(std::uint64_t& counter, std::int64_t unix_ms);
// The same with the system clock's current time.
std::string next_message_id(std::uint64_t& counter);
std::string next_call_id(std::uint64_t& counter);

}  // namespace tarnwick::protocol
