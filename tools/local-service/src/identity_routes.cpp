// The identity provider's stand-in and the legal pages. Pages are small
// HTML documents in the desktop app's own colours; every value taken from a
// request or an account is escaped before it goes into one.
#include "identity_routes.hpp"

#include "auth_routes.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace local_service {
namespace {

// Longest state accepted, in characters. The value is copied into every form of the chooser page
// and into the return address, so this bounds both.
constexpr std::size_t k_max_state = 256;

// Works in one pass over the input, so the ampersands it writes are not escaped again. Both kinds
// of quote are covered, which lets the result stand inside a quoted attribute as well as in text.
std::string html_escaped(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// The characters a URL may hold unescaped. loopback_problem allows only these in a state, so an
// accepted state passes through percent_encoded unchanged.
bool url_safe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string percent_encoded(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (url_safe(c)) {
            out.push_back(c);
        } else {
            // Room for the percent sign, two digits and the terminating zero.
            char hex[4];
            // Without the cast a negative char would be widened to a large number and print more
            // than two digits. The byte 0xC3 gives "%C3" and a space gives "%20".
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        }
    }
    return out;
}

// A missing field and an empty one look alike to the caller; where the difference matters,
// sign_in_choice asks count instead.
std::string field(const std::map<std::string, std::string>& fields, const char* key) {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}

// from_chars stops at the first character that is not a digit, so the end check refuses "80a", and
// it skips no leading spaces. "65536" parses but fails the range check, as does "0".
std::optional<uint16_t> port_of(const std::string& text) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

// The form fields of a POST (every value a string) as a plain map.
std::map<std::string, std::string> fields_of(const json& body) {
    // Values that are not strings are left out, so a JSON body with the port as a number is
    // treated as having no port.
    std::map<std::string, std::string> out;
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it->is_string()) out[it.key()] = it->get<std::string>();
    return out;
}

const char* const k_style =
    "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
    "background:#0a0918;color:#ecebf7;font:15px/1.5 system-ui,sans-serif}"
    "main{width:360px;padding:28px;border-radius:22px;background:#15132b;border:1px solid #2d2a4d}"
    "h1{font-size:22px;color:#a29bfe;margin:0 0 6px}p{color:#a9a4c9;margin:0 0 16px}"
    "form{margin:0 0 10px}button{width:100%;padding:10px 14px;border-radius:12px;border:1px solid #2d2a4d;"
    "background:#1d1a38;color:#ecebf7;font:inherit;text-align:left;cursor:pointer}"
    "button:hover{background:#26224a}small{color:#a9a4c9}"
    "input{box-sizing:border-box;width:100%;margin:0 0 8px;padding:10px 12px;border-radius:10px;"
    "border:1px solid #2d2a4d;background:#0f0d22;color:#ecebf7;font:inherit}"
    ".error{color:#ff7a90}a{color:#a29bfe}";

// Only the title is escaped here. The body goes in as it stands, so callers must escape each value
// they put into it.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + html_escaped(title) +
           "</title><style>" + k_style + "</style></head><body><main>" + body + "</main></body></html>";
}

Reply html(unsigned status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.content_type = "text/html; charset=utf-8";
    return r;
}

// Shown in place with a 400 and no redirect, because the details needed to send the browser back
// are what failed the check.
Reply refused(const std::string& why) {
    return html(400, page("Sign-in refused",
                          "<h1>This sign-in cannot go on</h1><p>" + html_escaped(why) +
                              "</p><p>Start again from the Tarnwick app.</p>"));
}

// The hidden fields that carry the app's loopback address through a form.
std::string carried(uint16_t port, const std::string& state) {
    // These names must match what loopback_problem reads. The posted form is checked by it again,
    // since a post can hold other values than the page was given.
    return "<input type=\"hidden\" name=\"native\" value=\"loopback\">"
           "<input type=\"hidden\" name=\"port\" value=\"" +
           std::to_string(port) + "\"><input type=\"hidden\" name=\"state\" value=\"" + html_escaped(state) + "\">";
}

// Draws one form per account and a last one for a typed login, so the button pressed decides which
// fields are sent. After a failed attempt the same page is shown again with that attempt's status
// and error, and the port and state survive in the hidden fields.
Reply chooser(const Model& m, uint16_t port, const std::string& state, unsigned status = 200,
              const std::string& error = "") {
    std::string body = "<h1>Choose an account</h1><p>to continue to Tarnwick</p>";
    for (const Account& a : m.accounts) {
        const std::string handle = !a.username.empty() ? "@" + a.username : a.email;
        // A sample account comes with its password, like a browser that remembers it;
        // any other account asks for it.
        const std::string password =
            a.sample_password
                ? "<input type=\"hidden\" name=\"password\" value=\"" + html_escaped(*a.sample_password) + "\">"
                : "<input name=\"password\" type=\"password\" placeholder=\"Password\" "
                  "autocomplete=\"current-password\">";
        // These forms send "account" and the last one sends "login" instead, which is how
        // sign_in_choice tells them apart.
        body += "<form method=\"post\" action=\"/auth/google\">" + carried(port, state) +
                "<input type=\"hidden\" name=\"account\" value=\"" + std::to_string(a.id) + "\">" + password +
                "<button type=\"submit\">" + html_escaped(a.name) + "<br><small>" + html_escaped(handle) +
                "</small></button></form>";
    }
    body += "<p>Or use another account:</p>";
    if (!error.empty()) body += "<p class=\"error\">" + html_escaped(error) + "</p>";
    body += "<form method=\"post\" action=\"/auth/google\">" + carried(port, state) +
            "<input name=\"login\" placeholder=\"Email or username\" autocomplete=\"username\">"
            "<input name=\"password\" type=\"password\" placeholder=\"Password\" autocomplete=\"current-password\">"
            "<button type=\"submit\">Continue</button></form>";
    return html(status, page("Sign in - Tarnwick", body));
}

Reply sign_in_page(Call& c) {
    if (auto why = loopback_problem(c.req.query)) return refused(*why);
    // port_of can be dereferenced only because loopback_problem has already refused a missing or
    // invalid port; keep the check first.
    return chooser(c.model, *port_of(field(c.req.query, "port")), field(c.req.query, "state"));
}

// Runs in a fixed order: check the return address, find the account, check the password, and only
// then issue a token. Failures in finding or checking the account lead back to the chooser with
// the same port and state.
Reply sign_in_choice(Call& c) {
    const auto fields = fields_of(c.body);
    if (auto why = loopback_problem(fields)) return refused(*why);
    const uint16_t port = *port_of(field(fields, "port"));
    const std::string state = field(fields, "state");
    Account* a = nullptr;
    // Tests for presence, so an empty "account" field still counts as a pick and is refused below
    // instead of falling back to "login".
    if (fields.count("account")) {
        int32_t id = 0;
        const std::string text = field(fields, "account");
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole text must be a number: "12x" leaves the pointer null and ends in the same
        // message as an account that no longer exists.
        if (ec == std::errc{} && end == text.data() + text.size()) a = c.model.account(id);
        if (!a) return chooser(c.model, port, state, 400, "That account is not here any more.");
    } else {
        // The result is not tested here; it goes to check_sign_in as it is, and that call's answer
        // decides.
        a = c.model.find_login(field(fields, "login"));
    }
    // Picked or typed, an account is entered only with its password.
    auto checked = check_sign_in(c.model, a, field(fields, "login"), field(fields, "password"), c.req.peer);
    if (!checked.account) return chooser(c.model, port, state, checked.status, checked.error);
    const std::string token = c.model.issue_token(a->id);
    // Stops with a 500, as the app could do nothing with a return address that holds no token.
    if (token.empty()) return html(500, page("Sign-in failed", "<h1>Could not start a session</h1>"));
    // The desktop app's listener takes the token only with its own state.
    const std::string back = "http://127.0.0.1:" + std::to_string(port) + "/?token=" + percent_encoded(token) +
                             "&state=" + percent_encoded(state);
    // A 303 makes the browser fetch the new address with GET, so the form with the password is not
    // posted again to the app's listener. The link in the page serves a browser that does not
    // follow the redirect.
    Reply r = html(303, page("Back to Tarnwick", "<h1>Back to Tarnwick</h1><p><a href=\"" + html_escaped(back) +
                                                     "\">Continue</a> if nothing happens.</p>"));
    // The header takes the address as it is; only the copy inside the page needs HTML escaping,
    // for the & between token and state.
    r.location = back;
    return r;
}

// The text, and the title in the heading, go in unescaped, so pass only fixed strings such as
// those below.
Reply legal(const char* title, const char* text) {
    return html(200, page(title, std::string("<h1>") + title + "</h1><p>" + text + "</p>"));
}

Reply privacy(Call&) {
    return legal("Privacy notice",
                 "This local service keeps accounts, messages and files in memory only and forgets them when it "
                 "stops. Nothing is sent anywhere else.");
}

Reply terms(Call&) {
    return legal("Terms of use",
                 "This local service is for trying and testing the Tarnwick app. Use it with sample data only.");
}

}  // namespace

// Returns the reason a sign-in cannot go on, or none. Both the page and the posted form go through
// it, and the code after each relies on it for the port. The host is not a field at all:
// sign_in_choice always writes 127.0.0.1.
std::optional<std::string> loopback_problem(const std::map<std::string, std::string>& fields) {
    if (field(fields, "native") != "loopback") return "Only the sign-in of the Tarnwick desktop app is served here.";
    if (!port_of(field(fields, "port"))) return "The sign-in address names no valid port of this computer.";
    const std::string state = field(fields, "state");
    // The empty case needs its own test because all_of is true for an empty string. A state of 256
    // characters passes and one of 257 does not.
    if (state.empty() || state.size() > k_max_state ||
        !std::all_of(state.begin(), state.end(), [](char ch) { return url_safe(ch); }))
        return "The sign-in address carries no valid state value.";
    return std::nullopt;
}

void add_identity_routes(Router& router) {
    router.add({"GET", "/auth/google", false, BodyKind::None, sign_in_page});
    // A browser posts the chooser as a form, so this route must take more than JSON.
    router.add({"POST", "/auth/google", false, BodyKind::JsonOrForm, sign_in_choice});
    router.add({"GET", "/privacy", false, BodyKind::None, privacy});
    router.add({"GET", "/terms", false, BodyKind::None, terms});
}

}  // namespace local_service
