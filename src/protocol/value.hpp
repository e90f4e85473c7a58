// The buffered JSON value of the protocol readers: objects keep their members
// in arrival order, a key given twice is kept twice (the record rules report
// it), integers keep their sign and width, and every value remembers where it
// ended in the text so errors can name a line and column. Built from text by
// parse_text over nlohmann's SAX interface; holds no other behaviour.
//
// A text's values lie in one Document, in the order of the text, as nodes of
// 16 bytes with no allocation of their own; strings sit in one pool. So a
// text costs a fixed small multiple of its size whatever its shape ("[0,0,…]"
// of 2 MiB is a million values in 16 MiB), and no count of values needs a
// limit. A Value is a view of one node: it lives as long as its Document.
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

class Document;
struct Member;

class Value {
public:
    enum class Kind : std::uint8_t {
        null,
        boolean,
        integer,    // a negative integer: `integer()`
        unsigned_,  // a non-negative integer: `unsigned_integer()`
        real,       // a number with fraction or exponent, or too big for 64 bits: `text()` holds it as written
        string,     // `text()`
        array,      // `items()`
        object,     // `members()`
        unfinished, // where the text broke off before a value (after a key, or as the whole text)
        key,        // inside a Document only: a member's key, before its value
    };

    class Items;
    class Members;

    Value(const Document& doc, std::uint32_t at) : doc_(&doc), at_(at) {}

    Kind kind() const;
    // False for an array or object whose closing bracket never came; the
    // readers walk what was read and then report the text's own error.
    bool complete() const;
    // Byte offset just past the value in its text.
    std::size_t end() const;
    bool boolean() const;
    std::int64_t integer() const;
    std::uint64_t unsigned_integer() const;
    std::string_view text() const;
    // The items of an array, the members of an object; empty for the rest.
    Items items() const;
    Members members() const;
    std::size_t size() const;  // how many items or members

    bool is_null() const { return kind() == Kind::null; }

private:
    friend class Document;
    const Document* doc_;
    std::uint32_t at_;
};

struct Member {
    std::string_view key;     // escapes resolved
    std::size_t key_end = 0;  // byte offset just past the key in its text
    Value value;
};

class Document {
public:
    struct Node {
        Value::Kind kind = Value::Kind::unfinished;
        std::uint8_t flags = 0;
        std::uint32_t end = 0;  // a key's: just past the key
        // Integers; a string's, real's or key's (pool offset, length); an
        // array's or object's (index past its last node, count).
        union {
            std::int64_t integer = 0;
            std::uint64_t unsigned_integer;
            struct {
                std::uint32_t first;
                std::uint32_t second;
            } span;
        };
    };
    static constexpr std::uint8_t complete_flag = 1, true_flag = 2, hidden_flag = 4;

    Value root() const { return Value(*this, 0); }
    // Leaves out one item or member of `parent` from then on.
    void hide(const Value& parent, const Value& child);

    // Where the node after `at` and all it holds lies.
    std::uint32_t next(std::uint32_t at) const;

    std::vector<Node> nodes;  // nodes[0] is the root
    std::string pool;

private:
    friend class Value;
};
static_assert(sizeof(Document::Node) == 16, "a node is what bounds the cost of a text");

class Value::Items {
public:
    struct iterator {
        const Document* doc;
        std::uint32_t at, stop;
        Value operator*() const { return Value(*doc, at); }
        iterator& operator++();
        bool operator==(const iterator& o) const { return at == o.at; }
    };
    iterator begin() const;
    iterator end() const { return {doc_, stop_, stop_}; }
    bool empty() const { return begin() == end(); }

private:
    friend class Value;
    const Document* doc_ = nullptr;
    std::uint32_t first_ = 0, stop_ = 0;
};

class Value::Members {
public:
    struct iterator {
        const Document* doc;
        std::uint32_t at, stop;  // `at` is a key node
        Member operator*() const;
        iterator& operator++();
        bool operator==(const iterator& o) const { return at == o.at; }
    };
    iterator begin() const;
    iterator end() const { return {doc_, stop_, stop_}; }

private:
    friend class Value;
    const Document* doc_ = nullptr;
    std::uint32_t first_ = 0, stop_ = 0;
};

// Arrays and objects may nest this deep, the outermost counting as level 1.
inline constexpr int max_depth = 127;

// What parse_text read. `doc` holds everything read before a failure;
// `error` is the text's own failure (syntax, depth, trailing characters),
// already ending in " at line {} column {}". When the root is complete and
// `error` is set, the error is "trailing characters".
struct ParsedText {
    Document doc;
    std::optional<std::string> error;

    Value root() const { return doc.root(); }
};

// Reads one JSON value from UTF-8 text: white space around it is allowed, a
// leading byte-order mark is not, strings must be valid UTF-8.
ParsedText parse_text(std::string_view text);

// parse_text for callers that need the whole value or nothing.
Result<Document> parse_value(std::string_view text);

// " at line {} column {}" for a byte offset: lines count line feeds, the
// column is the byte count from the start of the line up to the offset.
std::string position_suffix(std::string_view text, std::size_t offset);

// How a value is named in "invalid type: {}" errors: null, boolean `true`,
// integer `5`, floating point `1.5`, string "a", sequence, map.
std::string describe(const Value& v);

// The value as a generic nlohmann value; of a key given twice the last wins.
nlohmann::json to_json(const Value& v);

}  // namespace tarnwick::protocol
