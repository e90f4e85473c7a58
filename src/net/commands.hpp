// net::NetCommand: what the application asks of the network actor, one
// value per request, and the sign-up fields it carries.
#pragma once
#include "net/rest_ops.hpp"
#include "protocol/client_message.hpp"

#include <string>
#include <variant>

namespace tarnwick::net {

// The names are also the form keys of the sign-up request.
struct SignupForm {
    std::string name;
    std::string username;
    std::string email;
    std::string password;
    std::string password_confirm;
    bool accept_terms = false;
    bool operator==(const SignupForm&) const = default;
};

struct NetCommand {
    struct Login {
        std::string base;
        std::string login;  // e-mail or user name
        std::string password;
    };
    struct Signup {
        std::string base;
        SignupForm form;
    };
    struct CheckUsername {
        std::string base;
        std::string username;
    };
    struct RequestReset {
        std::string base;
        std::string login;
    };
    struct Resume {
        std::string base;
        std::string token;
    };
    struct Connect {
        std::string name;  // sent in Join
    };
    struct Ws {
        protocol::ClientMessage message;
    };
    struct Rest {
        net::Rest op;
    };
    struct Logout {};

    using Kind = std::variant<Login, Signup, CheckUsername, RequestReset, Resume, Connect, Ws, Rest, Logout>;
    Kind kind;

    template <class K>
    bool is() const { return std::holds_alternative<K>(kind); }
};

static_assert(std::variant_size_v<NetCommand::Kind> == 9);

}  // namespace tarnwick::net
