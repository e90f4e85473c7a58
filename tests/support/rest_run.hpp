// Running one REST operation through a signed-in harness and taking the
// events it gave, in order, up to the one a test waits for.
#pragma once
#include "support/log_capture.hpp"
#include "support/net_harness.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tarnwick::test {

// Sends `op`, waits for an event of kind Last; every event since, in order.
template <class Last>
std::vector<net::NetEvent> run_until(NetHarness& h, net::Rest op, std::chrono::milliseconds limit = 5s) {
    size_t from = h.seen().size();
    h.net().rest(std::move(op));
    auto last = h.next<Last>(limit);
    EXPECT_TRUE(last) << "the awaited event did not come";
    return std::vector<net::NetEvent>(h.seen().begin() + static_cast<std::ptrdiff_t>(from), h.seen().end());
}

// Sends `op` and gives the awaited event itself (a copy), or nothing.
template <class Last>
std::optional<Last> last_of(NetHarness& h, net::Rest op, std::chrono::milliseconds limit = 5s) {
    auto events = run_until<Last>(h, std::move(op), limit);
    if (events.empty() || !events.back().template is<Last>()) return std::nullopt;
    return *events.back().template get<Last>();
}

// Sends `op` and keeps what arrives within `d` (for operations that stay silent).
inline std::vector<net::NetEvent> run_quiet(NetHarness& h, net::Rest op, std::chrono::milliseconds d = 300ms) {
    h.net().rest(std::move(op));
    return h.gather(d);
}

// Whether a line holding `text` is logged within `limit` (a failing
// operation that only logs may finish after the caller stopped waiting).
inline bool eventually_logged(const LogCapture& log, const std::string& text, std::chrono::milliseconds limit = 5s) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (auto& l : log.lines())
            if (l.find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(5ms);
    }
}

// A short name for each event kind, for comparing sequences.
inline std::string kind_name(const net::NetEvent& e) {
    static const char* names[] = {
        "Emoji", "RoomCreated", "RoomCreateFailed", "SignupFailed", "LoggedIn", "LoginFailed", "SessionExpired", "Connecting",
        "Connected", "Disconnected", "ServerPush", "Rooms", "RoomMembers", "RoomFiles", "InviteSent", "Contacts",
        "UsernameChanged", "UsernameChangeFailed", "UsernameAvailability", "IceServers", "RoomPins",
        "HistorySearch", "ContactSearch", "InviteSearch", "UserProfile", "LinkPreview", "RoomSearch",
        "PasswordReset", "Image", "Avatar", "Uploaded", "UploadFailed", "OlderRoomHistory", "OlderPmHistory",
        "OlderHistoryFailed", "TaskLists", "TaskListSaved", "TaskListRemoved", "TaskComments", "CommentPosted",
        "CommentRemoved", "TaskFailed", "Unread", "ProfileSaved", "ProfileFailed", "PhotoUploaded",
        "AccountRemoved", "AccountRemoveFailed", "AdminList", "AdminDone", "AdminRefused", "Notice", "Error"};
    static_assert(std::size(names) == std::variant_size_v<net::NetEvent::Kind>);
    return names[e.kind.index()];
}

inline std::vector<std::string> kinds(const std::vector<net::NetEvent>& events) {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(kind_name(e));
    return out;
}

// The text of a Notice or Error event; empty for others.
inline std::string text_of(const net::NetEvent& e) {
    if (auto* n = e.get<net::NetEvent::Notice>()) return n->text;
    if (auto* x = e.get<net::NetEvent::Error>()) return x->text;
    if (auto* u = e.get<net::NetEvent::UploadFailed>()) return u->text;
    if (auto* a = e.get<net::NetEvent::AdminRefused>()) return a->text;
    if (auto* r = e.get<net::NetEvent::RoomCreateFailed>()) return r->message;
    return {};
}

}  // namespace tarnwick::test
