// The reading engine of the service's records and of the fields of live
// messages. Holds the rules every record shares; never knows any record.
//
// A record is a plain struct plus one field table, declared next to it:
//
//     struct FileRef { std::int32_t id = 0; std::string filename; ...
//                      std::optional<std::int32_t> width; };
//     const RecordSpec<FileRef>& record_spec(Tag<FileRef>);   // found by ADL
//
// and defined in the record's .cpp, fields in declaration order:
//
//     const RecordSpec<FileRef>& record_spec(Tag<FileRef>) {
//         static constexpr Field<FileRef> fields[] = {
//             required_field<&FileRef::id>("id"),
//             ...
//             optional_field<&FileRef::width>("width"),
//         };
//         static constexpr RecordSpec<FileRef> spec{"struct FileRef", fields};
//         return spec;
//     }
//
// Each table entry is key, presence and setter; the value kind comes from the
// member's C++ type:
//   std::string               a JSON string                ("a string")
//   std::int32_t / uint32_t / int64_t / uint64_t
//                             an integer in range, no fraction or exponent
//                                                           ("i32", "u32", "i64", "u64")
//   bool                      true or false                ("a boolean")
//   std::vector<T>            an array, each element read as T ("a sequence")
//   std::optional<T>          null gives none, else read as T
//   nlohmann::json            any JSON value, null included (never fails)
//   a record                  an object, or the array form (its spec's name)
// Presence:
//   required_field   the key must be given; null is a value of the wrong type
//   optional_field   (std::optional members only) absent and null give none
//   defaulted_field  absent keeps the member's default initializer; null fails
//
// Readers, the same rules and the same error texts for both:
//   read_text<T>(text)        a REST body: errors end " at line {} column {}"
//   read_buffered<T>(value)   a value buffered with a live message: no position
// T is a record, a std::vector of records, or any member type above.
// From text, the first error met in reading order wins: a rule broken before
// the text breaks off is reported rather than the break. Text nested deeper
// than 127 levels fails ("recursion limit exceeded").
//
// Error texts (they reach the user inside "Unexpected reply: {}"):
//   "missing field `k`", "duplicate field `k`",
//   "invalid type: {found}, expected {expected}",
//   "invalid value: integer `n`, expected i32",
//   "invalid length {i}, expected struct X with N elements" (array form too short),
//   "invalid length {n}, expected N elements in sequence"   (array form too long).
#pragma once

#include "base/result.hpp"
#include "protocol/value.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarnwick::protocol {

// The argument type of record_spec overloads, so each record's spec is found
// by argument-dependent lookup from the record's own namespace.
template <class R>
struct Tag {};

enum class Presence : std::uint8_t { required, optional, defaulted };

// The state of one reading: where errors go and whether they get a position.
struct ReadContext {
    std::string_view text;        // the text the value came from; empty when buffered
    bool positions = false;       // add " at line {} column {}" to errors
    const std::string* text_error = nullptr;  // the text's own failure, met at an unfinished value
    std::string error;            // the first error, without position
    std::optional<std::size_t> error_at;
    bool error_is_final = false;  // `error` already carries its position (a text error)

    // Records the first error and returns false, so readers can `return cx.fail(...)`.
    bool fail(std::string message, std::size_t at);
    // Reached a value the text broke off before: the text's own error wins.
    bool fail_unfinished();
    // The error with its position when the reading has positions.
    std::string finish() const;
};

template <class R>
struct Field {
    std::string_view key;
    Presence presence;
    bool (*read)(ReadContext&, const Value&, R&);
};

template <class R>
struct RecordSpec {
    std::string_view name;  // "struct FileRef": the expected text of type errors
    std::span<const Field<R>> fields;
};

// "struct FileRef with 6 elements" ("element" for one field).
std::string length_text(std::string_view name, std::size_t fields);
// "6 elements in sequence" ("element" for one).
std::string in_sequence_text(std::size_t fields);

template <class T>
concept Record = requires { { record_spec(Tag<T>{}) }; };

// --- value readers ------------------------------------------------------------
// Each reads `v` into `out` or records an error in `cx` and returns false.

bool read_value(ReadContext& cx, const Value& v, std::string& out);
bool read_value(ReadContext& cx, const Value& v, bool& out);
bool read_value(ReadContext& cx, const Value& v, std::int32_t& out);
bool read_value(ReadContext& cx, const Value& v, std::uint32_t& out);
bool read_value(ReadContext& cx, const Value& v, std::int64_t& out);
bool read_value(ReadContext& cx, const Value& v, std::uint64_t& out);
bool read_value(ReadContext& cx, const Value& v, nlohmann::json& out);

// Shared by the typed readers: fails with "invalid type: {found}, expected {expected}".
bool wrong_type(ReadContext& cx, const Value& v, std::string_view expected);

template <class T>
bool read_value(ReadContext& cx, const Value& v, std::optional<T>& out) {
    if (v.kind() == Value::Kind::unfinished) return cx.fail_unfinished();
    if (v.is_null()) {
        out.reset();
        return true;
    }
    return read_value(cx, v, out.emplace());
}

template <class T>
bool read_value(ReadContext& cx, const Value& v, std::vector<T>& out) {
    if (v.kind() == Value::Kind::unfinished) return cx.fail_unfinished();
    if (v.kind() != Value::Kind::array) return wrong_type(cx, v, "a sequence");
    out.clear();
    out.reserve(v.size());
    for (Value item : v.items()) {
        if (!read_value(cx, item, out.emplace_back())) return false;
    }
    if (!v.complete()) return cx.fail_unfinished();
    return true;
}

template <Record R>
bool read_value(ReadContext& cx, const Value& v, R& out) {
    const RecordSpec<R>& spec = record_spec(Tag<R>{});
    if (v.kind() == Value::Kind::unfinished) return cx.fail_unfinished();
    if (v.kind() == Value::Kind::object) {
        std::uint64_t seen = 0;
        for (Member m : v.members()) {
            std::size_t i = 0;
            while (i < spec.fields.size() && spec.fields[i].key != m.key) ++i;
            if (i == spec.fields.size()) {  // not ours: skipped, but it must have been read whole
                if (m.value.kind() == Value::Kind::unfinished || !m.value.complete()) return cx.fail_unfinished();
                continue;
            }
            if (seen & (std::uint64_t{1} << i))
                return cx.fail("duplicate field `" + std::string(m.key) + "`", m.key_end);
            seen |= std::uint64_t{1} << i;
            if (!spec.fields[i].read(cx, m.value, out)) return false;
        }
        if (!v.complete()) return cx.fail_unfinished();
        for (std::size_t i = 0; i < spec.fields.size(); ++i) {
            if (!(seen & (std::uint64_t{1} << i)) && spec.fields[i].presence == Presence::required) {
                return cx.fail("missing field `" + std::string(spec.fields[i].key) + "`", v.end());
            }
        }
        return true;
    }
    if (v.kind() == Value::Kind::array) {
        const std::size_t given = v.size();
        auto item = v.items().begin();
        for (std::size_t i = 0; i < spec.fields.size(); ++i) {
            if (i < given) {
                if (!spec.fields[i].read(cx, *item, out)) return false;
                ++item;
            } else if (!v.complete()) {
                return cx.fail_unfinished();
            } else if (spec.fields[i].presence == Presence::required) {
                return cx.fail("invalid length " + std::to_string(i) + ", expected " +
                                   length_text(spec.name, spec.fields.size()),
                               v.end());
            }
        }
        if (given > spec.fields.size()) {
            return cx.fail("invalid length " + std::to_string(given) + ", expected " +
                               in_sequence_text(spec.fields.size()),
                           v.end());
        }
        if (!v.complete()) return cx.fail_unfinished();
        return true;
    }
    return wrong_type(cx, v, spec.name);
}

// --- field table entries -----------------------------------------------------

namespace detail {
template <auto M>
struct MemberOf;
template <class R, class T, T R::*M>
struct MemberOf<M> {
    using record = R;
    using type = T;
};
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <auto M>
bool set_member(ReadContext& cx, const Value& v, typename MemberOf<M>::record& r) {
    return read_value(cx, v, r.*M);
}
}  // namespace detail

template <auto M>
constexpr Field<typename detail::MemberOf<M>::record> required_field(std::string_view key) {
    return {key, Presence::required, &detail::set_member<M>};
}

template <auto M>
constexpr Field<typename detail::MemberOf<M>::record> optional_field(std::string_view key) {
    static_assert(detail::is_optional<typename detail::MemberOf<M>::type>,
                  "an optional field needs a std::optional member");
    return {key, Presence::optional, &detail::set_member<M>};
}

template <auto M>
constexpr Field<typename detail::MemberOf<M>::record> defaulted_field(std::string_view key) {
    return {key, Presence::defaulted, &detail::set_member<M>};
}

// --- the two readers ------------------------------------------------------------

template <class T>
Result<T> read_text(std::string_view text) {
    ParsedText parsed = parse_text(text);
    ReadContext cx;
    cx.text = text;
    cx.positions = true;
    cx.text_error = parsed.error ? &*parsed.error : nullptr;
    T out{};
    if (!read_value(cx, parsed.root(), out)) return fail(cx.finish());
    if (parsed.error) return fail(std::move(*parsed.error));  // trailing characters
    return out;
}

template <class T>
Result<T> read_buffered(const Value& value) {
    ReadContext cx;
    T out{};
    if (!read_value(cx, value, out)) return fail(cx.finish());
    return out;
}

}  // namespace tarnwick::protocol
