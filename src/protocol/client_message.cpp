// Writing client messages as compact JSON; see client_message.hpp.
#include "protocol/client_message.hpp"

#include "protocol/json_write.hpp"

#include <chrono>
#include <fmt/format.h>

namespace tarnwick::protocol {
namespace {

// Overloads are picked by the field's exact type. A bare string literal would go to the bool one,
// since pointer to bool beats the conversion to std::string.
void write_value(std::string& out, const std::string& v) { json_write::string(out, v); }
void write_value(std::string& out, std::int32_t v) { json_write::integer(out, v); }
void write_value(std::string& out, std::uint32_t v) { json_write::unsigned_integer(out, v); }
void write_value(std::string& out, bool v) { json_write::boolean(out, v); }
void write_value(std::string& out, const nlohmann::json& v) { json_write::value(out, v); }

void write_value(std::string& out, const std::vector<std::int32_t>& v) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) out += ',';
        json_write::integer(out, v[i]);
    }
    out += ']';
}

// Overloads for the wrapped types must stand above this template: argument-dependent lookup does
// not search this namespace for standard or built-in types.
template <typename T>
void write_value(std::string& out, const std::optional<T>& v) {
    if (v) {
        write_value(out, *v);
    } else {
        json_write::null(out);
    }
}

template <typename T>
constexpr bool is_optional = false;
template <typename T>
constexpr bool is_optional<std::optional<T>> = true;

template <typename T>
void write_member(std::string& out, const wire::Field<T>& f) {
    // The test is compiled for optionals only, because a std::string has no operator!. It returns
    // before the comma, so a Typing without `to` becomes {"type":"Typing"}.
    if constexpr (is_optional<T>) {
        if (f.omit_when_absent && !f.value) return;
    }
    // The comma can be unconditional because "type" has already been written ahead of the first
    // field.
    out += ',';
    json_write::string(out, f.key);
    out += ':';
    write_value(out, f.value);
}

std::int64_t now_unix_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string_view tag(const ClientMessage& message) {
    // The view refers to a static constant of the kind, so it stays valid after the message is
    // gone.
    return std::visit([](const auto& kind) { return std::remove_cvref_t<decltype(kind)>::tag; }, message.kind);
}

void write_client_message(const ClientMessage& message, std::string& out) {
    std::visit(
        [&out](const auto& kind) {
            out += "{\"type\":";
            json_write::string(out, std::remove_cvref_t<decltype(kind)>::tag);
            // The comma fold writes fields left to right and does nothing for an empty tuple, so
            // Ping gives {"type":"Ping"}. The tuple holds references into the message, which
            // outlives this call.
            std::apply([&out](const auto&... f) { (write_member(out, f), ...); }, kind.fields());
            out += '}';
        },
        message.kind);
}

std::string to_json_text(const ClientMessage& message) {
    std::string out;
    out.reserve(128);
    write_client_message(message, out);
    return out;
}

std::string next_message_id(std::uint64_t& counter, std::int64_t unix_ms) {
    // From counter 0 at 1700 ms this gives "d-1700-1" and leaves 1; a call id taken next is
    // "c-1700-1" and leaves 2. The number keeps ids of one kind apart within a millisecond. The
    // increment is not atomic, so threads must not share the counter unguarded.
    ++counter;
    return fmt::format("d-{}-{}", unix_ms, counter);
}

std::string next_call_id(std::uint64_t& counter, std::int64_t unix_ms) {
    std::string id = fmt::format("c-{}-{}", unix_ms, counter);
    ++counter;
    return id;
}

std::string next_message_id(std::uint64_t& counter) { return next_message_id(counter, now_unix_ms()); }
std::string next_call_id(std::uint64_t& counter) { return next_call_id(counter, now_unix_ms()); }

}  // namespace tarnwick::protocol
