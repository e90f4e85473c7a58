// Compact JSON writing; see json_write.hpp.
#include "protocol/json_write.hpp"

#include "base/utf8.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tarnwick::protocol::json_write {
namespace {

void escape_control(std::string& out, unsigned char c) {
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
    }
}

template <typename T>
void append_number(std::string& out, T v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;  // 32 bytes hold any 64-bit integer
    // std::to_chars writes no terminating zero, so the end pointer it returns sets the length.
    out.append(buf, end);
}

}  // namespace

// Consumes text from the front; each turn handles either a plain run or one special item, then
// looks again. The text must not be a view into out, since growing out can move its buffer.
void string(std::string& out, std::string_view text) {
    // Room for the text and its two quotes; escapes may still make the buffer grow.
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    while (!text.empty()) {
        // A run of plain ASCII needs no escape and no decoding: it goes out
        // in one piece (a message can be megabytes of it).
        std::size_t run = 0;
        while (run < text.size()) {
            // Where char is signed, bytes from 0x80 up would be negative and pass for control
            // characters without this cast.
            const auto b = static_cast<unsigned char>(text[run]);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
            ++run;
        }
        if (run > 0) {
            out.append(text.data(), run);
            text.remove_prefix(run);
            continue;
        }
        // No plain run was found, so the first byte is a quote, a backslash, a control character
        // or the start of a non-ASCII sequence.
        const auto c = static_cast<unsigned char>(text[0]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            text.remove_prefix(1);
            continue;
        }
        if (c < 0x20) {
            escape_control(out, c);
            text.remove_prefix(1);
            continue;
        }
        const utf8::Decoded d = utf8::decode_at(text, 0);
        // Well-formed bytes are copied unchanged. For an ill-formed sequence d.len covers the bad
        // bytes, so one replacement stands for all of them and reading resumes behind it.
        if (d.ok) out.append(text.substr(0, d.len));
        else out += utf8::replacement_bytes;
        text.remove_prefix(d.len);
    }
    out += '"';
}

void integer(std::string& out, std::int64_t value) { append_number(out, value); }
void unsigned_integer(std::string& out, std::uint64_t value) { append_number(out, value); }
void boolean(std::string& out, bool value) { out += value ? "true" : "false"; }
void null(std::string& out) { out += "null"; }

// Calls itself for array elements and object members, so stack use grows with nesting depth. An
// object with "b" set to 1 and "a" set to [true,null] comes out as {"a":[true,null],"b":1}.
void value(std::string& out, const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
        case T::null:
        // A discarded value, nlohmann's mark for a failed parse, has no JSON form and is written
        // as null.
        case T::discarded:
            null(out);
            return;
        case T::boolean:
            boolean(out, v.get<bool>());
            return;
        case T::number_integer:
            integer(out, v.get<std::int64_t>());
            return;
        // Kept apart from the signed case because values above 9223372036854775807 do not fit
        // std::int64_t.
        case T::number_unsigned:
            unsigned_integer(out, v.get<std::uint64_t>());
            return;
        case T::number_float:
        case T::binary:
            // nlohmann's own form: shortest round trip keeping a ".0" so the
            // number stays floating-point; non-finite numbers become null.
            // Neither kind holds text, so dump cannot meet bad UTF-8 here.
            out += v.dump();
            return;
        case T::string:
            string(out, v.get_ref<const std::string&>());
            return;
        case T::array: {
            out += '[';
            bool first = true;
            for (const auto& element : v) {
                if (!first) out += ',';
                first = false;
                value(out, element);
            }
            out += ']';
            return;
        }
        case T::object: {
            // Sorted here too, so the order holds for any member order the
            // container may keep.
            std::vector<const nlohmann::json::object_t::value_type*> members;
            members.reserve(v.size());
            for (const auto& member : v.get_ref<const nlohmann::json::object_t&>()) members.push_back(&member);
            // Sorting pointers avoids copying members. std::string_view compares bytes as
            // unsigned, so "Z" comes before "a" and non-ASCII keys come after both.
            std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) {
                return std::string_view(a->first) < std::string_view(b->first);
            });
            out += '{';
            bool first = true;
            for (const auto* member : members) {
                if (!first) out += ',';
                first = false;
                string(out, member->first);
                out += ':';
                value(out, member->second);
            }
            out += '}';
            return;
        }
    }
}

}  // namespace tarnwick::protocol::json_write
