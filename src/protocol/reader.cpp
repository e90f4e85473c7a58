// The value readers of the reading engine: text, integers of each width,
// booleans, generic values; and the error bookkeeping.
#include "protocol/reader.hpp"

#include <limits>

namespace tarnwick::protocol {
namespace {

// Shared by all four widths. The result is stored before the range verdict is acted on, so after a
// false return out may hold a converted, wrong number and must not be used.
template <class Int>
bool read_integer(ReadContext& cx, const Value& v, Int& out, std::string_view expected) {
    using Lim = std::numeric_limits<Int>;
    bool fits = false;
    if (v.kind() == Value::Kind::unsigned_) {
        // Comparing as 64-bit unsigned keeps the full value: 3000000000 fails for i32 but passes
        // for u32.
        fits = v.unsigned_integer() <= static_cast<std::uint64_t>(Lim::max());
        out = static_cast<Int>(v.unsigned_integer());
    } else if (v.kind() == Value::Kind::integer) {  // negative, or "-0"
        const std::int64_t i = v.integer();
        // "-0" arrives as 0 and passes for every width. A truly negative number fails at once for
        // unsigned types and is otherwise checked against the minimum, so -2147483649 fails for
        // i32.
        fits = i >= 0 ? static_cast<std::uint64_t>(i) <= static_cast<std::uint64_t>(Lim::max())
                      : Lim::is_signed && i >= static_cast<std::int64_t>(Lim::min());
        out = static_cast<Int>(i);
    } else {
        return wrong_type(cx, v, expected);
    }
    if (!fits) return cx.fail("invalid value: " + describe(v) + ", expected " + std::string(expected), v.end());
    return true;
}

}  // namespace

// Returning false lets a reader record the error and leave in one statement.
bool ReadContext::fail(std::string message, std::size_t at) {
    error = std::move(message);
    error_at = at;
    return false;
}

// Prefers the error already known for the text itself over the general message. Marking it final
// keeps finish() from adding a position.
bool ReadContext::fail_unfinished() {
    error = text_error ? *text_error : std::string("unexpected end of value");
    error_at.reset();
    error_is_final = true;
    return false;
}

std::string ReadContext::finish() const {
    // A position is added only if the error is not final, positions are wanted and an offset was
    // recorded.
    if (error_is_final || !positions || !error_at) return error;
    return error + position_suffix(text, *error_at);
}

std::string length_text(std::string_view name, std::size_t fields) {
    return std::string(name) + " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

std::string in_sequence_text(std::size_t fields) {
    return std::to_string(fields) + (fields == 1 ? " element in sequence" : " elements in sequence");
}

bool wrong_type(ReadContext& cx, const Value& v, std::string_view expected) {
    // Must come before the type message: a value that was cut off is reported as unfinished, not
    // as the wrong type.
    if (v.kind() == Value::Kind::unfinished) return cx.fail_unfinished();
    return cx.fail("invalid type: " + describe(v) + ", expected " + std::string(expected), v.end());
}

bool read_value(ReadContext& cx, const Value& v, std::string& out) {
    if (v.kind() != Value::Kind::string) return wrong_type(cx, v, "a string");
    out.assign(v.text());
    return true;
}

bool read_value(ReadContext& cx, const Value& v, bool& out) {
    if (v.kind() != Value::Kind::boolean) return wrong_type(cx, v, "a boolean");
    out = v.boolean();
    return true;
}

bool read_value(ReadContext& cx, const Value& v, std::int32_t& out) { return read_integer(cx, v, out, "i32"); }
bool read_value(ReadContext& cx, const Value& v, std::uint32_t& out) { return read_integer(cx, v, out, "u32"); }
bool read_value(ReadContext& cx, const Value& v, std::int64_t& out) { return read_integer(cx, v, out, "i64"); }
bool read_value(ReadContext& cx, const Value& v, std::uint64_t& out) { return read_integer(cx, v, out, "u64"); }

bool read_value(ReadContext& cx, const Value& v, nlohmann::json& out) {
    // Any kind is accepted here, so completeness is the only check; it must pass before to_json
    // converts the value.
    if (v.kind() == Value::Kind::unfinished || !v.complete()) return cx.fail_unfinished();
    out = to_json(v);
    return true;
}

}  // namespace tarnwick::protocol
