// The buffered JSON value of the protocol readers: objects keep their members
// in arrival order, a key given twice is kept twice (the record rules report
// it), integers keep their sign and width, and every value remembers where it
// ended in the text so errors can name a line and column. Built from text by
// parse_text over nlohmann's SAX interface; holds no other behaviour.
#pragma once

#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::protocol {

struct Member;

struct Value {
    enum class Kind : std::uint8_t {
        null,
        boolean,
        integer,    // a negative integer: `integer`
        unsigned_,  // a non-negative integer: `unsigned_integer`
        real,       // a number with fraction or exponent, or too big for 64 bits: `text` holds it as written
        string,     // `text`
        array,      // `items`
        object,     // `members`
        unfinished, // where the text broke off before a value (after a key, or as the whole text)
    };

    Kind kind = Kind::null;
    // False for an array or object whose closing bracket never came; the
    // readers walk what was read and then report the text's own error.
    bool complete = true;
    // Byte offset just past the value in its text (0 when built by hand).
    std::size_t end = 0;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    std::string text;
    std::vector<Value> items;
    std::vector<Member> members;

    bool is_null() const { return kind == Kind::null; }
};

struct Member {
    std::string key;          // escapes resolved
    std::size_t key_end = 0;  // byte offset just past the key in its text
    Value value;
};

// Arrays and objects may nest this deep, the outermost counting as level 1.
inline constexpr int max_depth = 127;

// The most values one text may hold (every scalar, array and object counts
// one). Each costs a node of about 120 bytes whatever its text's length, so
// without a bound a reply of "[0,0,…]" would cost some 60 times its size;
// with it, a whole value stays near 16 MiB.
inline constexpr std::size_t max_values = std::size_t{1} << 17;

// What parse_text read. `root` holds everything read before a failure;
// `error` is the text's own failure (syntax, depth, too many values,
// trailing characters),
// already ending in " at line {} column {}". When `root` is complete and
// `error` is set, the error is "trailing characters".
struct ParsedText {
    Value root;
    std::optional<std::string> error;
};

// Reads one JSON value from UTF-8 text: white space around it is allowed, a
// leading byte-order mark is not, strings must be valid UTF-8.
ParsedText parse_text(std::string_view text);

// parse_text for callers that need the whole value or nothing.
Result<Value> parse_value(std::string_view text);

// " at line {} column {}" for a byte offset: lines count line feeds, the
// column is the byte count from the start of the line up to the offset.
std::string position_suffix(std::string_view text, std::size_t offset);

// How a value is named in "invalid type: {}" errors: null, boolean `true`,
// integer `5`, floating point `1.5`, string "a", sequence, map.
std::string describe(const Value& v);

// The value as a generic nlohmann value; of a key given twice the last wins.
nlohmann::json to_json(const Value& v);

}  // namespace tarnwick::protocol
