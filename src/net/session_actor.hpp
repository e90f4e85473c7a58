// The session actor: the one owner of the session (base URL and token) and
// of the HTTP client. Takes the application's commands one at a time, runs
// the sign-in flows itself (locate, login with one 409 move, sign-up,
// user-name check, password reset, resume), starts the live connection and
// one task per REST operation. Never logs a password, token or header.
#pragma once
#include "base/channel.hpp"
#include "net/net.hpp"
#include "net/requests.hpp"
#include "net/timing.hpp"
#include "net/wakeup.hpp"
#include "protocol/user_records.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <variant>

namespace tarnwick::net {

struct Session {
    std::string base;   // the account's server, used as given
    std::string token;  // bearer token
    std::uint64_t id = 0;  // which session (SessionClock) it is
};

struct LoginOutcome {
    struct Done {
        protocol::LoginResponse response;
    };
    struct Moved {
        std::string base;  // the server that holds the account
    };
    struct Failed {
        std::string text;
    };
    std::variant<Done, Moved, Failed> kind;
};

struct MeOutcome {
    struct User {
        protocol::UserInfo user;
    };
    struct Expired {};
    struct Failed {
        std::string text;
    };
    std::variant<User, Expired, Failed> kind;
};

// The base the account lives at, or `base` when the answer is unusable, and
// never a move from https to plain http.
boost::asio::awaitable<std::string> locate(HttpClient& client, const std::string& base, const std::string& login,
                                           const Timing& timing);
boost::asio::awaitable<LoginOutcome> login(HttpClient& client, const std::string& base, const std::string& login,
                                           const std::string& password, const Timing& timing);
boost::asio::awaitable<MeOutcome> me(HttpClient& client, const std::string& base, const std::string& token,
                                     const Timing& timing);

// True when going from `from` to `to` would leave TLS.
bool downgrades(std::string_view from, std::string_view to);

struct ActorSetup {
    Receiver<QueuedCommand> commands;
    Wakeup wake;  // notified on every command and when the last sender goes
    EventSink sink;
    Timing timing;
    std::shared_ptr<HttpClient> client;
};

// Runs on the wake-up's strand until every command sender is gone.
boost::asio::awaitable<void> actor(ActorSetup setup);

}  // namespace tarnwick::net
