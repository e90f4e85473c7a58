/*
 * Translates the messages of a call to and from single lines of JSON. Each message is an object
 * with one key that names it, such as {"mute":true}. The two line_of overloads write them; the two
 * readers check the outer shape through parse, choose a case by the key and then check the fields
 * that case needs. Malformed JSON or a missing field comes back as a failure with its reason,
 * which the caller can log before reading on. Keys and field names are spelled out separately in
 * writer and reader, so they must be changed together.
 */
#include "call/apart/wire.hpp"

#include "base/overload.hpp"

namespace tarnwick::call::apart {

namespace {

using json = nlohmann::json;
using engine::EngineCommand;

json servers_json(const std::vector<IceServer>& servers) {
    // Starting from an array makes an empty server list go out as [], where a default json would
    // be null and read_servers would refuse it.
    json out = json::array();
    for (const auto& s : servers) out.push_back({{"urls", s.urls}, {"username", s.username}, {"credential", s.credential}});
    return out;
}

// Strict reads: a field of the wrong type is a fault of the sender, which
// the reader reports instead of guessing.
const json* field(const json& object, const char* name) {
    // The pointer leads into object and is good only while that value lives. Null means the key is
    // missing; a key holding a JSON null still gives a pointer.
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// Writes out only on success. The type is tested first because get would throw on a value that is
// not a string.
bool text_field(const json& object, const char* name, std::string& out) {
    const json* v = field(object, name);
    if (!v || !v->is_string()) return false;
    out = v->get<std::string>();
    return true;
}

// All or nothing: one faulty server fails the whole list, while an empty list passes. Username and
// credential must be present as strings, though they may be empty.
Result<std::vector<IceServer>> read_servers(const json& value) {
    if (!value.is_array()) return fail("ice_servers is not a list");
    std::vector<IceServer> out;
    for (const auto& s : value) {
        if (!s.is_object()) return fail("an ICE server is not an object");
        IceServer server;
        const json* urls = field(s, "urls");
        if (!urls || !urls->is_array()) return fail("an ICE server has no urls");
        for (const auto& url : *urls) {
            if (!url.is_string()) return fail("an ICE server's url is not a text");
            server.urls.push_back(url.get<std::string>());
        }
        if (!text_field(s, "username", server.username) || !text_field(s, "credential", server.credential))
            return fail("an ICE server lacks its username or credential");
        out.push_back(std::move(server));
    }
    return out;
}

Result<json> parse(const std::string& line) {
    // The false turns exceptions off, so bad text gives a discarded value to test for. Asking for
    // exactly one key refuses {} as well as {"mute":true,"hangup":true}, and lets the readers take
    // begin() without another check.
    json value = json::parse(line, nullptr, false);
    if (value.is_discarded() || !value.is_object() || value.size() != 1) return fail("not a one-key JSON object");
    return value;
}

}  // namespace

std::string line_of(const ToMedia& message) {
    json out = std::visit(
        Overload{
            [](const Start& s) {
                // The doubled braces make an object out of key and value pairs. With one pair
                // fewer, {"mute", true} would become a two-element array, which parse refuses.
                return json{{"start",
                             {{"role", std::string(role_text(s.role))},
                              {"ice_servers", servers_json(s.ice_servers)},
                              {"call_id", s.call_id}}}};
            },
            [](const EngineCommand& c) {
                // std::visit needs a case for every kind, so a new command does not compile until
                // it is written here. read_to_media compares strings and gets no such help: its
                // key has to be added by hand.
                return std::visit(Overload{
                                      [](const EngineCommand::Sdp& s) {
                                          return json{{"sdp", {{"kind", s.kind}, {"sdp", s.sdp}}}};
                                      },
                                      [](const EngineCommand::Ice& i) { return json{{"ice", i.candidate}}; },
                                      [](const EngineCommand::Mute& m) { return json{{"mute", m.muted}}; },
                                      [](const EngineCommand::SocketBack&) { return json{{"socket_back", true}}; },
                                      [](const EngineCommand::Hangup&) { return json{{"hangup", true}}; },
                                  },
                                  c.kind);
            },
        },
        message);
    // Without an indent dump puts in no line breaks, and it escapes a newline inside a text, such
    // as those in an SDP, as \n. The message therefore stays one line for read_line.
    return out.dump();
}

std::string line_of(const FromMedia& message) {
    json out = std::visit(
        Overload{
            [](const CallEvent& e) {
                return std::visit(Overload{
                                      [](const CallEvent::Connected&) { return json{{"event", {{"kind", "connected"}}}}; },
                                      [](const CallEvent::Unstable&) { return json{{"event", {{"kind", "unstable"}}}}; },
                                      [](const CallEvent::Ended& e) {
                                          // An Ended with the reason "busy" gives an event object
                                          // whose kind is "ended" and whose reason is "busy"; the
                                          // reader insists on both.
                                          return json{{"event", {{"kind", "ended"}, {"reason", e.reason}}}};
                                      },
                                  },
                                  e.kind);
            },
            [](const Signal& s) { return json{{"signal", {{"kind", s.kind}, {"data", s.data}}}}; },
            [](const Diag& d) { return json{{"diag", {{"event", d.event}, {"data", d.data}}}}; },
            [](const Done&) { return json{{"done", true}}; },
        },
        message);
    // Texts from the peer may hold any bytes; a line must never fail to go.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

Result<ToMedia> read_to_media(const std::string& line) {
    auto value = parse(line);
    if (!value) return fail(value.error());
    const std::string key = value->begin().key();
    // parse has made sure there is exactly one member, so begin() is the whole message. body
    // refers into value, which must outlive it.
    const json& body = value->begin().value();
    if (key == "start") {
        if (!body.is_object()) return fail("start is not an object");
        Start start;
        std::string role;
        // line_of writes the role with role_text, so that function and these two spellings have to
        // agree. Other texts are refused here, which is why the next line can take whatever is not
        // "Caller" as Callee.
        if (!text_field(body, "role", role) || (role != "Caller" && role != "Callee")) return fail("start has no role");
        start.role = role == "Caller" ? Role::Caller : Role::Callee;
        if (!text_field(body, "call_id", start.call_id)) return fail("start has no call_id");
        const json* servers = field(body, "ice_servers");
        if (!servers) return fail("start has no ice_servers");
        auto read = read_servers(*servers);
        if (!read) return fail(read.error());
        start.ice_servers = std::move(*read);
        return ToMedia{std::move(start)};
    }
    if (key == "sdp") {
        EngineCommand::Sdp sdp;
        if (!body.is_object() || !text_field(body, "kind", sdp.kind) || !text_field(body, "sdp", sdp.sdp))
            return fail("sdp lacks its kind or text");
        return ToMedia{EngineCommand{std::move(sdp)}};
    }
    // No type is checked: whatever value the key holds is handed on as the candidate.
    if (key == "ice") return ToMedia{EngineCommand{EngineCommand::Ice{body}}};
    if (key == "mute") {
        if (!body.is_boolean()) return fail("mute is not true or false");
        return ToMedia{EngineCommand{EngineCommand::Mute{body.get<bool>()}}};
    }
    // For this key and for hangup the name alone is the message and the value is ignored, so
    // {"hangup":false} hangs up too.
    if (key == "socket_back") return ToMedia{EngineCommand{EngineCommand::SocketBack{}}};
    if (key == "hangup") return ToMedia{EngineCommand{EngineCommand::Hangup{}}};
    return fail("unknown message \"" + key + "\"");
}

Result<FromMedia> read_from_media(const std::string& line) {
    auto value = parse(line);
    if (!value) return fail(value.error());
    const std::string key = value->begin().key();
    const json& body = value->begin().value();
    if (key == "event") {
        std::string kind;
        if (!body.is_object() || !text_field(body, "kind", kind)) return fail("event has no kind");
        if (kind == "connected") return FromMedia{CallEvent{CallEvent::Connected{}}};
        if (kind == "unstable") return FromMedia{CallEvent{CallEvent::Unstable{}}};
        if (kind == "ended") {
            std::string reason;
            // The reason must be there but may be empty; without it the line fails and
            // read_replies does not count the call as ended.
            if (!text_field(body, "reason", reason)) return fail("ended has no reason");
            return FromMedia{CallEvent{CallEvent::Ended{std::move(reason)}}};
        }
        return fail("unknown event \"" + kind + "\"");
    }
    if (key == "signal") {
        Signal s;
        // data may be any JSON value, null included, but the key must exist:
        // {"kind":"x","data":null} passes and {"kind":"x"} fails. This test is also what allows
        // field's result to be dereferenced below.
        if (!body.is_object() || !text_field(body, "kind", s.kind) || !field(body, "data"))
            return fail("signal lacks its kind or data");
        s.data = *field(body, "data");
        return FromMedia{std::move(s)};
    }
    if (key == "diag") {
        Diag d;
        if (!body.is_object() || !text_field(body, "event", d.event) || !field(body, "data"))
            return fail("diag lacks its event or data");
        d.data = *field(body, "data");
        return FromMedia{std::move(d)};
    }
    // As with hangup, the value is not looked at.
    if (key == "done") return FromMedia{Done{}};
    return fail("unknown message \"" + key + "\"");
}

}  // namespace tarnwick::call::apart
