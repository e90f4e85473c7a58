// Compact JSON writing for what the client sends: strings with our own
// escaping (bad UTF-8 becomes U+FFFD instead of failing), integers, and
// generic values with object keys in ascending byte order. Never throws.
#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::protocol::json_write {

// Appends `text` as a JSON string in double quotes. Quotation mark and
// backslash get a backslash; \b \t \n \f \r have their short escapes; the
// other characters below U+0020 become \u00xx (lower-case hex). Everything
// else, "/" and U+007F included, is copied as UTF-8. Each maximal ill-formed
// subsequence of the input is written as one U+FFFD.
void string(std::string& out, std::string_view text);

void integer(std::string& out, std::int64_t value);
void unsigned_integer(std::string& out, std::uint64_t value);
void boolean(std::string& out, bool value);
void null(std::string& out);

// Appends any JSON value compactly. Object members are written sorted by key
// bytes whatever container order they have; numbers keep their kind
// (integers in decimal, floating-point in the shortest round-trip form).
void value(std::string& out, const nlohmann::json& value);

}  // namespace tarnwick::protocol::json_write
