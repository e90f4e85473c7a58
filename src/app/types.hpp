// The small value types the application state and the screens share: what is
// open, the connection state, list rows, typing indicators, the call, the
// profile card and form, and the pending confirmations. Plain data, besides
// the running call's engine handle.
#pragma once
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "app/texture.hpp"
#include "call/call_handle.hpp"
#include "call/ringer.hpp"
#include "net/picked.hpp"

namespace tarnwick::app {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// A rectangle in points; the empty one has its minimum at +inf, maximum at -inf.
struct Rect {
    float min_x = std::numeric_limits<float>::infinity();
    float min_y = std::numeric_limits<float>::infinity();
    float max_x = -std::numeric_limits<float>::infinity();
    float max_y = -std::numeric_limits<float>::infinity();
    bool operator==(const Rect&) const = default;
};

// What is open: home, a room by id, or a private conversation by the
// partner's chat user id.
struct View {
    enum class Kind : std::uint8_t { Home, Room, Pm };
    Kind kind = Kind::Home;
    std::int32_t room = 0;  // when Room
    std::string peer;       // when Pm

    static View home() { return {}; }
    static View room_of(std::int32_t id) { return {Kind::Room, id, {}}; }
    static View pm_of(std::string peer_id) { return {Kind::Pm, 0, std::move(peer_id)}; }
    bool is_home() const { return kind == Kind::Home; }
    bool is_room() const { return kind == Kind::Room; }
    bool is_pm() const { return kind == Kind::Pm; }

    friend bool operator==(const View& a, const View& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == Kind::Room) return a.room == b.room;
        if (a.kind == Kind::Pm) return a.peer == b.peer;
        return true;
    }
};

enum class ConnState : std::uint8_t { Offline = 0, Connecting = 1, Connected = 2, Disconnected = 3 };
enum class HomeTab : std::uint8_t { Rooms = 0, Chats = 1, Contacts = 2 };
enum class AdminTab : std::uint8_t { Rooms = 0, Users = 1, Active = 2 };

// One partner in the list of private conversations.
struct Contact {
    std::string peer_id;  // key of the partner's list in pm_msgs
    std::string name;
    std::string subtitle;
    std::optional<std::string> photo;
    std::string preview;
    std::string last_ts;  // RFC 3339; sort key
    std::uint32_t unread = 0;
    bool operator==(const Contact&) const = default;
};

// One typing indicator; replaced or removed by its key.
struct Typer {
    std::string key;  // chat user id of who types
    std::string name;
    TimePoint until;
};

// The current call. Dropping it releases the engine handle, which hangs up,
// and the ringer, which falls silent.
struct CallState {
    std::string call_id;
    std::string peer;
    std::string peer_name;
    std::optional<std::string> photo;
    std::optional<call::CallHandle> handle;  // absent until the engine starts
    std::optional<call::Ringer> ringer;      // the ring or ringback while it rings
    std::optional<TimePoint> started;
    // When it began to ring (taken at the first frame when unset): a call
    // still unanswered past the service's ring time is over, whether or not
    // the service could say so.
    std::optional<TimePoint> rang_at;
    bool outgoing = false;
    bool muted = false;
    bool speaker = false;
    bool accepted = false;
    // 0 calling, 1 ringing here, 2 accepted (engine starting), 3 connected, 4 unstable
    std::uint8_t phase = 0;

    // An incoming call not yet answered: ending it is a refusal, not a hang-up.
    bool ringing_here() const { return !outgoing && phase == 1; }
    // Calling out or ringing here: neither side has answered yet.
    bool unanswered() const { return phase <= 1 && !accepted; }
};

struct ProfileCard {
    std::string user_id;
    std::string name;
    std::optional<std::string> photo;
    std::string role;
    std::optional<std::string> username;
    Rect anchor;
    bool request_sent = false;
    std::optional<bool> can_message;
};

struct ProfileForm {
    std::string name;
    std::string username;
    std::string email;
    std::optional<std::string> status;
    std::string delete_secret;
    std::string delete_error;
    bool status_ok = false;
    bool loaded = false;
    bool saving = false;
    bool uploading = false;
    bool delete_open = false;
    bool deleting = false;
};

namespace confirm {
struct Leave {
    std::string room_name;
    std::int32_t room_id = 0;
    bool for_good = false;
};
struct DeleteRoom {
    std::string room_name;
    std::int32_t room_id = 0;
};
struct Kick {
    std::string user_name;
    std::int32_t user_id = 0;
    std::int32_t room_id = 0;
};
struct DeleteMessage {
    std::string message_id;
    std::optional<std::string> peer;  // set for a private conversation's message
};
}  // namespace confirm
using Confirm = std::variant<confirm::Leave, confirm::DeleteRoom, confirm::Kick, confirm::DeleteMessage>;

namespace admin_confirm {
struct DeleteRoom {
    std::string name;
    std::int32_t room_id = 0;
};
struct DeleteAccount {
    std::string user_name;
    std::int32_t user_id = 0;
};
struct Role {
    std::string user_name;
    std::string role;
    std::int32_t user_id = 0;
};
struct RemoveFromRoom {
    std::string user_name;
    std::int32_t room_id = 0;
    std::int32_t user_id = 0;
};
}  // namespace admin_confirm
using AdminConfirm = std::variant<admin_confirm::DeleteRoom, admin_confirm::DeleteAccount, admin_confirm::Role,
                                  admin_confirm::RemoveFromRoom>;

// A file waiting in the composer. A picture's preview is read by the
// decoder and finds its attachment again by `serial`.
// Files attached to one message at most.
constexpr std::size_t k_tray_files = 10;

struct Attachment {
    net::Picked file;
    std::optional<Texture> preview;
    std::uint64_t serial = 0;
    // Why the last Send did not take it, shown in the tray until it is sent
    // or removed; empty when it was never refused.
    std::string refused = {};
};

// One @-mention completion candidate.
struct MentionHit {
    std::string user_id;
    std::string name;
    std::optional<std::string> photo;
    std::string role;
};

}  // namespace tarnwick::app
