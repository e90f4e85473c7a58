// Route matching, body reading and session checks.
#include "routes.hpp"

#include "client_input.hpp"
#include "json_text.hpp"

#include <sstream>

namespace local_service {
namespace {

// Empty pieces are dropped, so "/rooms", "/rooms/" and "//rooms" split alike.
std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(path);
    while (std::getline(in, cur, '/'))
        if (!cur.empty()) out.push_back(cur);
    return out;
}

// A failed match may leave entries in `params`, so each route tried needs a fresh map. Captured
// values are decoded after the split, which keeps an encoded slash (%2F) inside its segment; fixed
// segments are compared undecoded.
bool match(const std::string& pattern, const std::string& path, std::map<std::string, std::string>& params) {
    auto want = segments(pattern), got = segments(path);
    if (want.size() != got.size()) return false;
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string& w = want[i];
        if (w.size() > 2 && w.front() == '{' && w.back() == '}')
            params[w.substr(1, w.size() - 2)] = url_decode(got[i], false);
        else if (w != got[i])
            return false;
    }
    return true;
}

std::string header(const Request& req, const std::string& name) {
    auto it = req.headers.find(name);
    return it == req.headers.end() ? std::string() : it->second;
}

// Reads the body into an object; fills `error` with a reply when it cannot.
json read_body(const Request& req, BodyKind kind, std::optional<Reply>& error) {
    if (kind == BodyKind::None) return json::object();
    std::string type = header(req, "content-type");
    // Testing only the start lets a charset follow the type. Form values all become strings, so
    // int_field finds no number in them.
    if (kind == BodyKind::JsonOrForm && type.rfind("application/x-www-form-urlencoded", 0) == 0) {
        json obj = json::object();
        for (auto& [k, v] : parse_query(req.body)) obj[k] = v;
        return obj;
    }
    std::string why;
    auto read = read_json_body(req.body, why);
    if (!read) {
        error = error_reply(400, why);
        return {};
    }
    json body = std::move(*read);
    if (!body.is_object()) error = error_reply(400, "The body must be a JSON object.");
    return body;
}

}  // namespace

Reply json_reply(unsigned status, const json& body) { return Reply{status, json_text(body), "application/json"}; }

Reply error_reply(unsigned status, const std::string& text) { return json_reply(status, json{{"error", text}}); }

// Routes are tried in list order, and the first whose path and method both fit answers. A path
// that fits only under other methods ends as 405 rather than 404. The session is checked before
// the body is read, so a caller who is not signed in gets 401 even with a malformed body.
Reply Router::dispatch(Model& model, const Request& req, const std::string& base_url) const {
    bool path_known = false;
    for (auto& r : routes_) {
        std::map<std::string, std::string> params;
        if (!match(r.pattern, req.path, params)) continue;
        path_known = true;
        if (r.method != req.method) continue;
        Call call{model, req, std::move(params), json::object(), nullptr, base_url};
        if (r.needs_session) {
            call.me = model.account_for_token(bearer_token(req));
            if (!call.me) return error_reply(401, "Not signed in.");
        }
        std::optional<Reply> bad;
        call.body = read_body(req, r.body, bad);
        if (bad) return *bad;
        // json::exception derives from std::exception and so must be caught first; otherwise a
        // body value of the wrong type would be answered with 500 instead of 400.
        try {
            return r.handle(call);
        } catch (const json::exception& e) {
            return error_reply(400, std::string("Bad request: ") + e.what());
        } catch (const std::exception& e) {
            return error_reply(500, std::string("Internal error: ") + e.what());
        }
    }
    return path_known ? error_reply(405, "Method not allowed.") : error_reply(404, "Not found.");
}

// Query and form text pass true for `plus_is_space`; path segments pass false and keep their plus
// signs. A % without two hex digits after it is copied as it stands: "%41" becomes "A", "100%"
// stays.
std::string url_decode(const std::string& s, bool plus_is_space) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '+' && plus_is_space) {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < s.size() &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::map<std::string, std::string> parse_query(const std::string& s) {
    std::map<std::string, std::string> out;
    std::istringstream in(s);
    std::string pair;
    while (std::getline(in, pair, '&')) {
        if (pair.empty()) continue;
        // Splitting before decoding lets a value carry an encoded & or =.
        auto eq = pair.find('=');
        std::string k = url_decode(pair.substr(0, eq), true);
        std::string v = eq == std::string::npos ? "" : url_decode(pair.substr(eq + 1), true);
        // emplace keeps the first value of a repeated key: "a=1&a=2" gives 1.
        out.emplace(std::move(k), std::move(v));
    }
    return out;
}

std::string bearer_token(const Request& req) {
    std::string h = header(req, "authorization");
    const std::string prefix = "Bearer ";
    return h.rfind(prefix, 0) == 0 ? h.substr(prefix.size()) : std::string();
}

// An empty string is returned as a value, not as none, so callers that need real text must also
// test for empty.
std::optional<std::string> text_field(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace local_service
