// The REST route table: a request record, a reply record, and a router that
// matches "METHOD /path/{param}" patterns, checks bearer tokens, reads JSON or
// form bodies and turns every bad input into a 4xx reply with {"error": ...}.
// New endpoints are one add() each (see auth_routes.cpp).
#pragma once

#include "model.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace local_service {

struct Request {
    std::string method;  // "GET", "POST", ...
    std::string target;  // as sent, with the query
    std::string path;    // without the query
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::chrono::steady_clock::time_point at{};  // when the service logged it
    std::string peer = {};                       // the client's address
};

struct Reply {
    unsigned status = 200;
    std::string body;
    std::string content_type = "application/json";
    // Live messages the change causes: (account, message) for every open
    // connection of that account, sent once the reply is made.
    std::vector<std::pair<int32_t, json>> pushes = {};
    std::string location = {};  // sent as the Location header when set (redirects)
};

Reply json_reply(unsigned status, const json& body);
Reply error_reply(unsigned status, const std::string& text);

// What a handler is given. `me` is set for routes that need a session.
struct Call {
    Model& model;
    const Request& req;
    std::map<std::string, std::string> params;  // from {name} segments
    json body;                                  // an object (empty when the route takes none)
    Account* me = nullptr;
    std::string base_url;
};

enum class BodyKind { None, Json, JsonOrForm };

struct Route {
    std::string method;
    std::string pattern;  // "/rooms/{id}/members"
    bool needs_session = false;
    BodyKind body = BodyKind::None;
    std::function<Reply(Call&)> handle;
};

class Router {
public:
    void add(Route r) { routes_.push_back(std::move(r)); }
    void add_first(Route r) { routes_.insert(routes_.begin(), std::move(r)); }
    // Never throws: a handler's fault becomes a 400 (bad field) or 500 reply.
    Reply dispatch(Model& model, const Request& req, const std::string& base_url) const;

private:
    std::vector<Route> routes_;
};

std::string url_decode(const std::string& s, bool plus_is_space);
std::map<std::string, std::string> parse_query(const std::string& s);
// The bearer token of the Authorization header, or empty.
std::string bearer_token(const Request& req);
// A string member of a body, or none when absent or not a string.
std::optional<std::string> text_field(const json& body, const char* key);

}  // namespace local_service
